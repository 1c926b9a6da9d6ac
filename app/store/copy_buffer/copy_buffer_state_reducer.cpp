#include "app/store/copy_buffer/copy_buffer_state_reducer.h"

namespace tavrel {

// The handlers of this slice's actions come with its reducer; until then nothing changes.
CopyBufferStatePtr copyBufferStateReducer(const CopyBufferStatePtr &state, const Action &)
{
    return state;
}

} // namespace tavrel
