#pragma once

#include "app/store/action.h"
#include "app/store/tour/tour_state.h"

namespace tavrel {

// The next tour slice; the very pointer it was given for an action that changes nothing.
TourStatePtr tourStateReducer(const TourStatePtr &state, const Action &action);

} // namespace tavrel
