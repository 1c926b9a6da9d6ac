#include "app/store/fonts/fonts_state_reducer.h"

namespace tavrel {

// The handlers of this slice's actions come with its reducer; until then nothing changes.
FontsStatePtr fontsStateReducer(const FontsStatePtr &state, const Action &)
{
    return state;
}

} // namespace tavrel
