#pragma once

#include "app/store/action.h"
#include "app/store/slides/slides_state.h"

#include <string_view>

namespace tavrel {

// The warning for an edit the slides reducer leaves undone because its slide or parent element
// is missing; empty for any other action. Read before the action is reduced: the reducer logs
// nothing itself, the store's middleware does.
std::string_view slidesEditWarning(const SlidesState &state, const Action &action);

} // namespace tavrel
