#include "app/effects/middleware/async_action_runner.h"

#include "app/effects/async/async_action.h"

namespace tavrel {

namespace {

// The task of a lambda coroutine refers to the lambda's captures, so the function must outlive
// the task: this frame keeps its own copy for as long as the action runs.
Task<void> runOwning(std::function<Task<void>(Store &)> function, Store &store)
{
    co_await function(store);
}

} // namespace

void asyncActionRunner(Store &store, const Action &action, const Next &next)
{
    const AsyncAction *async = action.as<AsyncAction>();
    if (!async) {
        next(action);
        return;
    }
    if (!async->run)
        return;
    runOwning(async->run, store)
        .start([&store, name = async->name](
                   std::exception_ptr error) { store.reportAsyncError(name, error); },
               &store.tasks());
}

} // namespace tavrel
