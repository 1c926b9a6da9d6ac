#pragma once

#include "app/store/store.h"

namespace tavrel {

// First in the chain: moves the guided tour on when the current step's advance predicate holds
// after an action. Filled in with the guided tour; until then it passes every action on.
Middleware tourTriggerMiddleware();

} // namespace tavrel
