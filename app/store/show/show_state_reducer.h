#pragma once

#include "app/store/action.h"
#include "app/store/show/show_state.h"

namespace tavrel {

// The next show slice; the very pointer it was given for an action that changes nothing.
ShowStatePtr showStateReducer(const ShowStatePtr &state, const Action &action);

} // namespace tavrel
