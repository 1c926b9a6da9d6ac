#include "app/store/nav/navigation_state_reducer.h"

namespace tavrel {

// The handlers of this slice's actions come with its reducer; until then nothing changes.
NavigationStatePtr navStateReducer(const NavigationStatePtr &state, const Action &)
{
    return state;
}

} // namespace tavrel
