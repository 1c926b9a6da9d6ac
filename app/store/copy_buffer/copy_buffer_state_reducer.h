#pragma once

#include "app/store/action.h"
#include "app/store/copy_buffer/copy_buffer_state.h"

namespace tavrel {

// The next copy buffer slice; the very pointer it was given for an action that changes nothing.
CopyBufferStatePtr copyBufferStateReducer(const CopyBufferStatePtr &state, const Action &action);

} // namespace tavrel
