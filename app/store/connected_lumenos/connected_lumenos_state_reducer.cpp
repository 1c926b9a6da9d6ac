#include "app/store/connected_lumenos/connected_lumenos_state_reducer.h"

namespace tavrel {

// The handlers of this slice's actions come with its reducer; until then nothing changes.
ConnectedLumenosStatePtr connectedLumenosStateReducer(const ConnectedLumenosStatePtr &state, const Action &)
{
    return state;
}

} // namespace tavrel
