#include "app/store/tour/tour_state_reducer.h"

namespace tavrel {

// The handlers of this slice's actions come with its reducer; until then nothing changes.
TourStatePtr tourStateReducer(const TourStatePtr &state, const Action &)
{
    return state;
}

} // namespace tavrel
