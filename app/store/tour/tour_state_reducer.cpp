#include "app/store/tour/tour_state_reducer.h"

#include "app/store/tour/tour_actions.h"

#include <memory>

namespace tavrel {

// Starting and moving the tour replace the whole state (ApplyTourState); only ending it is
// reduced here. The last step stays in the slice.
TourStatePtr tourStateReducer(const TourStatePtr &state, const Action &action)
{
    if (!action.is<EndTour>())
        return state;
    if (!state->isTouring && state->currentStepIndex == 0)
        return state;
    auto next = std::make_shared<TourState>(*state);
    next->isTouring = false;
    next->currentStepIndex = 0;
    return next;
}

} // namespace tavrel
