#include "app/store/tour/tour_state_reducer.h"

#include "app/store/reducer_table.h"
#include "app/store/tour/tour_actions.h"

#include <memory>

namespace tavrel {

namespace {

// The last step stays in the slice.
TourStatePtr tourEnd(const TourStatePtr &state, const EndTour &)
{
    if (!state->isTouring && state->currentStepIndex == 0)
        return state;
    auto next = std::make_shared<TourState>(*state);
    next->isTouring = false;
    next->currentStepIndex = 0;
    return next;
}

using TourHandlers = ReducerTable<TourStatePtr>;

const TourHandlers &tourHandlers()
{
    static const TourHandlers table{
        TourHandlers::on<EndTour, tourEnd>(),
    };
    return table;
}

} // namespace

// Starting and moving the tour replace the whole state (ApplyTourState); only ending it is
// reduced here.
TourStatePtr tourStateReducer(const TourStatePtr &state, const Action &action)
{
    return tourHandlers().reduce(state, action);
}

} // namespace tavrel
