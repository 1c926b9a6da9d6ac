#include "app/store/show/show_state_reducer.h"

namespace tavrel {

// The handlers of this slice's actions come with its reducer; until then nothing changes.
ShowStatePtr showStateReducer(const ShowStatePtr &state, const Action &)
{
    return state;
}

} // namespace tavrel
