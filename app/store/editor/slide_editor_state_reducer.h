#pragma once

#include "app/store/action.h"
#include "app/store/editor/slide_editor_state.h"

namespace tavrel {

// The next editor slice; the very pointer it was given for an action that changes nothing.
SlideEditorStatePtr slideEditorStateReducer(const SlideEditorStatePtr &state, const Action &action);

} // namespace tavrel
