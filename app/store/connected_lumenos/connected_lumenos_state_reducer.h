#pragma once

#include "app/store/action.h"
#include "app/store/connected_lumenos/connected_lumenos_state.h"

namespace tavrel {

// The next devices slice; the very pointer it was given for an action that changes nothing.
ConnectedLumenosStatePtr connectedLumenosStateReducer(const ConnectedLumenosStatePtr &state,
                                                      const Action &action);

} // namespace tavrel
