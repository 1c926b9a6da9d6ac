#pragma once

#include "app/store/action.h"
#include "app/store/fonts/fonts_state.h"

namespace tavrel {

// The next fonts slice; the very pointer it was given for an action that changes nothing.
FontsStatePtr fontsStateReducer(const FontsStatePtr &state, const Action &action);

} // namespace tavrel
