#pragma once

#include "app/store/store.h"

namespace tavrel {

// Second in the chain: an action after which the slides or the show slice is another object
// marks unsaved changes and restarts the periodic backup. Filled in with the automatic backup;
// until then it passes every action on.
Middleware autobackupMiddleware();

} // namespace tavrel
