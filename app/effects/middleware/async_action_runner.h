#pragma once

#include "app/store/store.h"

namespace tavrel {

// Last middleware: starts an AsyncAction with the store (it goes no further) and passes every
// other action on to the reducer step.
void asyncActionRunner(Store &store, const Action &action, const Next &next);

} // namespace tavrel
