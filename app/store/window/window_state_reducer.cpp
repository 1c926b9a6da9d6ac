#include "app/store/window/window_state_reducer.h"

namespace tavrel {

// The handlers of this slice's actions come with its reducer; until then nothing changes.
WindowStatePtr windowStateReducer(const WindowStatePtr &state, const Action &)
{
    return state;
}

} // namespace tavrel
