#include "app/store/slides/slides_state_reducer.h"

namespace tavrel {

// The handlers of this slice's actions come with its reducer; until then nothing changes.
SlidesStatePtr slidesStateReducer(const SlidesStatePtr &state, const Action &)
{
    return state;
}

} // namespace tavrel
