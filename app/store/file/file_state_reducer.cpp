#include "app/store/file/file_state_reducer.h"

namespace tavrel {

// The handlers of this slice's actions come with its reducer; until then nothing changes.
FileStatePtr fileStateReducer(const FileStatePtr &state, const Action &)
{
    return state;
}

} // namespace tavrel
