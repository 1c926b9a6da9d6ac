/*
 * Supplies a middleware that passes each action on unchanged.
 */
#include "app/store/middleware/autobackup_middleware.h"

namespace tavrel {

Middleware autobackupMiddleware()
{
    return [](Store &, const Action &action, const Next &next) { next(action); };
}

} // namespace tavrel
