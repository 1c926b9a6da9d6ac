#pragma once

#include "app/store/action.h"
#include "app/store/window/window_state.h"

namespace tavrel {

// The next window slice; the very pointer it was given for an action that changes nothing.
WindowStatePtr windowStateReducer(const WindowStatePtr &state, const Action &action);

} // namespace tavrel
