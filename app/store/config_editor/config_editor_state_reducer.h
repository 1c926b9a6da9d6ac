#pragma once

#include "app/store/action.h"
#include "app/store/config_editor/config_editor_state.h"

namespace tavrel {

// The next show setup selection slice; the very pointer it was given for an action that changes
// nothing.
ConfigEditorStatePtr configEditorStateReducer(const ConfigEditorStatePtr &state,
                                              const Action &action);

} // namespace tavrel
