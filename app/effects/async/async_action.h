#pragma once

#include "app/store/store.h"
#include "core/async/task.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tavrel {

// An asynchronous action: a coroutine of the store, dispatched like any action. It passes the
// middleware, and the asynchronous-action runner at the end of the chain starts it instead of
// reducing it; it reads the state afresh after each wait and dispatches plain actions. An
// exception that escapes it is logged with `name`. The runner keeps `run` alive until the task
// ends, so a lambda coroutine may capture what it needs.
struct AsyncAction
{
    static constexpr std::string_view kName = "AsyncAction";
    std::string name;
    std::function<Task<void>(Store &)> run;
};

namespace detail {

// Named coroutines rather than coroutine lambdas with captures, whose captures GCC 12 may destroy
// twice: what they need comes in as parameters, kept in their own frames.
template <class F> Task<void> dropResult(std::shared_ptr<F> function, Store &store)
{
    co_await (*function)(store);
}

} // namespace detail

// asyncAction("saveShowfile", [](Store &store) -> Task<bool> { ... }): any result is dropped.
template <class F>
requires std::is_invocable_v<F &, Store &> AsyncAction asyncAction(std::string name, F function)
{
    using Result = std::invoke_result_t<F &, Store &>;
    if constexpr (std::is_same_v<Result, Task<void>>) {
        return AsyncAction{std::move(name),
                           std::function<Task<void>(Store &)>(std::move(function))};
    } else {
        return AsyncAction{std::move(name),
                           [f = std::make_shared<F>(std::move(function))](Store &store) {
                               return detail::dropResult(f, store);
                           }};
    }
}

class AsyncActionNotRunError final : public std::logic_error
{
public:
    explicit AsyncActionNotRunError(const std::string &name)
        : std::logic_error("The asynchronous action " + name + " was not run by the store.")
    {}
};

template <class TaskType> struct TaskResult;
template <class T> struct TaskResult<Task<T>>
{
    using type = T;
};
template <class TaskType> using TaskResultOf = typename TaskResult<TaskType>::type;

namespace detail {

// One result handed from a task started through the store to the coroutine awaiting it.
template <class T> struct AsyncOutcome
{
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool started = false;
    bool finished = false;
    std::coroutine_handle<> waiting;

    void finish()
    {
        finished = true;
        if (auto handle = std::exchange(waiting, {}))
            handle.resume();
    }

    struct Awaiter
    {
        std::shared_ptr<AsyncOutcome> outcome;
        bool await_ready() const noexcept { return outcome->finished; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { outcome->waiting = handle; }
        T await_resume()
        {
            if (outcome->error)
                std::rethrow_exception(outcome->error);
            if constexpr (!std::is_void_v<T>)
                return std::move(*outcome->value);
        }
    };
};

// Runs the function and hands its result or its exception to the outcome, if anybody still
// waits for it.
template <class T>
Task<void> runToOutcome(std::weak_ptr<AsyncOutcome<T>> weakOutcome,
                        std::function<Task<T>(Store &)> function, Store &store)
{
    if (auto o = weakOutcome.lock())
        o->started = true;
    std::exception_ptr error;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await function(store);
            if (auto o = weakOutcome.lock())
                o->value = true;
        } else {
            auto result = co_await function(store);
            if (auto o = weakOutcome.lock())
                o->value.emplace(std::move(result));
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (auto o = weakOutcome.lock()) {
        o->error = error;
        o->finish();
    }
}

} // namespace detail

// Dispatches an asynchronous action through the middleware (so the chain sees it as it would a
// dispatch from a view) and completes with its result or its exception.
template <class T>
Task<T> dispatchAndAwait(Store &store, std::string name, std::function<Task<T>(Store &)> function)
{
    auto outcome = std::make_shared<detail::AsyncOutcome<T>>();
    // The started task is owned by the store's scope; it only holds the outcome, never this frame.
    std::weak_ptr<detail::AsyncOutcome<T>> weakOutcome = outcome;
    store.dispatch(AsyncAction{name, [weakOutcome, function = std::move(function)](Store &s) {
                                   return detail::runToOutcome<T>(weakOutcome, function, s);
                               }});
    if (!outcome->started)
        throw AsyncActionNotRunError(name);
    // Named, not a braced temporary in the co_await: GCC 12 destroys such a temporary twice,
    // which would drop the outcome while it is still in use.
    typename detail::AsyncOutcome<T>::Awaiter awaiter{outcome};
    co_return co_await awaiter;
}

// The same for any coroutine function of the store: dispatchAndAwait(store, "fetch", fetchShow).
// GCC 12 destroys twice a lambda with captures (or any braced temporary) written inside a
// co_await expression: name such a lambda first, then pass it.
template <class F>
requires std::is_invocable_v<F &, Store &>
auto dispatchAndAwait(Store &store, std::string name, F function)
{
    return dispatchAndAwait<TaskResultOf<std::invoke_result_t<F &, Store &>>>(
        store, std::move(name),
        std::function<std::invoke_result_t<F &, Store &>(Store &)>(std::move(function)));
}

} // namespace tavrel
