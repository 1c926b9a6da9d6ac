#pragma once

#include "app/store/action.h"
#include "app/store/nav/navigation_state.h"

namespace tavrel {

// The next navigation slice; the very pointer it was given for an action that changes nothing.
NavigationStatePtr navStateReducer(const NavigationStatePtr &state, const Action &action);

} // namespace tavrel
