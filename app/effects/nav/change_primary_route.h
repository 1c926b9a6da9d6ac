#pragma once

#include "app/editor_types/editor_enums.h"
#include "app/effects/async/async_action.h"

namespace tavrel {

// Switches the main screen. Going to the editor first fits the slide to the recorded window
// size; no other route touches the zoom.
AsyncAction changePrimaryRoute(PrimaryRoute route);

} // namespace tavrel
