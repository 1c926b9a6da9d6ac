#pragma once

#include "app/view_models/slide_editor_view_model.h"

namespace tavrel {

// What the editor's three tool bars show and whom they tell: the editor's tool-bar view model.
// An empty callback disables the control that would call it.
using SlideEditorToolbarParams = SlideEditorToolbarViewModel;

} // namespace tavrel
