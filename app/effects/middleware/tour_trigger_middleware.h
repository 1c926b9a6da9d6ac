#pragma once

#include "app/store/store.h"

namespace tavrel {

// First in the chain: moves the guided tour on when the current step's advance predicate holds
// after an action. Opening or creating a show drops the states that Back returns to.
Middleware tourTriggerMiddleware();

} // namespace tavrel
