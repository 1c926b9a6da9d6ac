#pragma once

#include "app/store/action.h"
#include "app/store/slides/slides_state.h"

namespace tavrel {

// The next slides slice; the very pointer it was given for an action that changes nothing.
SlidesStatePtr slidesStateReducer(const SlidesStatePtr &state, const Action &action);

} // namespace tavrel
