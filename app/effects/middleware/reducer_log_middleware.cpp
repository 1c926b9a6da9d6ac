/*
 * Each action is checked against the slides slice as it stands before the action is passed on. A
 * non-empty warning goes to the callback if one is set, and the action continues down the chain
 * either way.
 */
#include "app/effects/middleware/reducer_log_middleware.h"

#include "app/store/app_state.h"
#include "app/store/slides/slides_edit_warnings.h"

#include <utility>

namespace tavrel {

Middleware reducerLogMiddleware(ReducerLog warn)
{
    return [warn = std::move(warn)](Store &store, const Action &action, const Next &next) {
        const std::string_view warning = slidesEditWarning(*store.state()->slidesState, action);
        if (!warning.empty() && warn)
            warn(warning);
        next(action);
    };
}

} // namespace tavrel
