#pragma once

// Every plain action of the application, for code that dispatches or reduces many kinds.
#include "app/store/common_actions.h"
#include "app/store/config_editor/config_editor_actions.h"
#include "app/store/connected_lumenos/connected_lumenos_actions.h"
#include "app/store/copy_buffer/copy_buffer_actions.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/file/file_actions.h"
#include "app/store/fonts/fonts_actions.h"
#include "app/store/nav/nav_actions.h"
#include "app/store/orvant_settings/orvant_settings_actions.h"
#include "app/store/replay_actions.h"
#include "app/store/show/show_actions.h"
#include "app/store/slides/slides_actions.h"
#include "app/store/tour/tour_actions.h"
#include "app/store/window/window_actions.h"
