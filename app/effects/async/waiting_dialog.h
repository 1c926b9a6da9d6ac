#pragma once

#include "app/store/store.h"
#include "core/async/clock.h"
#include "core/async/future_awaiter.h"
#include "core/async/task.h"

#include <QFuture>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tavrel {

class OpenDialog;

namespace detail {

// A timer started at construction that can be awaited once, after it has fired or before.
class MinimumTime final
{
public:
    MinimumTime(Clock &clock, std::chrono::milliseconds duration);
    MinimumTime(const MinimumTime &) = delete;
    MinimumTime &operator=(const MinimumTime &) = delete;

    bool await_ready() const noexcept { return m_state->elapsed; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { m_state->waiting = handle; }
    void await_resume() const noexcept {}

private:
    struct State
    {
        bool elapsed = false;
        std::coroutine_handle<> waiting;
    };
    std::unique_ptr<State> m_state;
    std::unique_ptr<Timer> m_timer;
};

// Closes the dialog it holds when it goes, unless closed before (a coroutine destroyed while
// waiting leaves no busy dialog behind).
class OpenedWaitingDialog final
{
public:
    OpenedWaitingDialog(Store &store, std::string message, std::optional<std::string> subMessage);
    OpenedWaitingDialog(const OpenedWaitingDialog &) = delete;
    OpenedWaitingDialog &operator=(const OpenedWaitingDialog &) = delete;
    ~OpenedWaitingDialog();
    void close();

private:
    std::unique_ptr<OpenDialog> m_dialog;
};

template <class T> Task<T> awaitFuture(QFuture<T> future)
{
    co_return co_await awaited(std::move(future));
}

} // namespace detail

// Shows the busy dialog GeneralWaitingDialog(message, subMessage) while operation runs, for at
// least minimumDuration on the store's clock: it waits for both the operation and the minimum
// time (a failure is held until the time has run out), closes the very dialog it opened (never
// one shown above it), then gives the operation's result or raises its error. Without a dialog
// host nothing is shown, and the waits and the result are the same.
template <class T>
Task<T> showGeneralWaitingDialog(Store &store, Task<T> operation, std::string message,
                                 std::chrono::milliseconds minimumDuration,
                                 std::optional<std::string> subMessage = std::nullopt)
{
    detail::OpenedWaitingDialog dialog(store, std::move(message), std::move(subMessage));
    detail::MinimumTime minimum(store.clock(), minimumDuration);
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(operation);
            result.emplace(true);
        } else {
            result.emplace(co_await std::move(operation));
        }
    } catch (...) {
        error = std::current_exception();
    }
    co_await minimum;
    dialog.close();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*result);
}

// The same for an operation already running as a future.
template <class T>
Task<T> showGeneralWaitingDialog(Store &store, QFuture<T> operation, std::string message,
                                 std::chrono::milliseconds minimumDuration,
                                 std::optional<std::string> subMessage = std::nullopt)
{
    return showGeneralWaitingDialog(store, detail::awaitFuture(std::move(operation)),
                                    std::move(message), minimumDuration, std::move(subMessage));
}

} // namespace tavrel
