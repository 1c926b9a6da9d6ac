/*
 * Supplies a middleware that forwards every action without acting.
 */
#include "app/store/middleware/tour_trigger_middleware.h"

namespace tavrel {

Middleware tourTriggerMiddleware()
{
    return [](Store &, const Action &action, const Next &next) { next(action); };
}

} // namespace tavrel
