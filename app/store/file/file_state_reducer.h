#pragma once

#include "app/store/action.h"
#include "app/store/file/file_state.h"

namespace tavrel {

// The next file slice; the very pointer it was given for an action that changes nothing.
FileStatePtr fileStateReducer(const FileStatePtr &state, const Action &action);

} // namespace tavrel
