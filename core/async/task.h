#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_set>
#include <utility>

namespace tavrel {

template <class T = void> class Task;
class TaskScope;

// Called with the exception that escaped a task that nobody awaits.
using TaskErrorHandler = std::function<void(std::exception_ptr)>;

namespace detail {

struct TaskPromiseBase
{
    std::coroutine_handle<> continuation;
    std::exception_ptr exception;
    // Set for a task started on its own (no awaiting coroutine): it destroys itself at the end.
    bool detached = false;
    TaskErrorHandler onError;
    TaskScope *scope = nullptr;

    std::suspend_always initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { exception = std::current_exception(); }
};

void finishDetachedTask(std::coroutine_handle<> handle, TaskPromiseBase &promise) noexcept;

struct FinalAwaiter
{
    bool await_ready() const noexcept { return false; }
    template <class Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> handle) noexcept
    {
        TaskPromiseBase &promise = handle.promise();
        if (promise.detached) {
            finishDetachedTask(handle, promise);
            return std::noop_coroutine();
        }
        if (promise.continuation)
            return promise.continuation;
        return std::noop_coroutine();
    }
    void await_resume() const noexcept {}
};

template <class T> struct TaskPromise final : TaskPromiseBase
{
    std::optional<T> value;

    Task<T> get_return_object() noexcept;
    FinalAwaiter final_suspend() noexcept { return {}; }
    template <class U>
    requires std::is_convertible_v<U &&, T>
    void return_value(U &&result) { value.emplace(std::forward<U>(result)); }

    T takeResult()
    {
        if (exception)
            std::rethrow_exception(exception);
        return std::move(*value);
    }
};

template <> struct TaskPromise<void> final : TaskPromiseBase
{
    Task<void> get_return_object() noexcept;
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}

    void takeResult()
    {
        if (exception)
            std::rethrow_exception(exception);
    }
};

} // namespace detail

// A lazy coroutine on the UI thread's event loop: nothing runs until it is awaited (co_await
// task, which runs it and resumes the awaiting coroutine at its end, with its result or its
// exception) or started on its own with start(). Waits inside it (delays on the clock, background
// work) suspend it, and whatever they wait for resumes it on the UI thread.
template <class T> class [[nodiscard]] Task final
{
public:
    using promise_type = detail::TaskPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task &&other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Task &operator=(Task &&other) noexcept
    {
        if (this != &other) {
            destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Task(const Task &) = delete;
    Task &operator=(const Task &) = delete;
    ~Task() { destroy(); }

    bool isValid() const { return bool(m_handle); }

    auto operator co_await() &&noexcept
    {
        struct Awaiter
        {
            Handle handle;
            bool await_ready() const noexcept { return !handle || handle.done(); }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
            {
                handle.promise().continuation = awaiting;
                return handle;
            }
            T await_resume() { return handle.promise().takeResult(); }
        };
        return Awaiter{m_handle};
    }

    // Runs the task on its own: it runs now up to its first wait and destroys itself when it ends.
    // An exception that escapes it goes to onError (which must not be empty), never further. With
    // a scope, the scope destroys the task if it is still waiting when the scope goes away.
    void start(TaskErrorHandler onError, TaskScope *scope = nullptr) &&;

private:
    friend struct detail::TaskPromise<T>;
    explicit Task(Handle handle) : m_handle(handle) {}

    void destroy()
    {
        if (m_handle)
            std::exchange(m_handle, {}).destroy();
    }

    Handle m_handle;
};

// Owns the tasks started in it that are still waiting: destroying the scope destroys them (their
// timers and watchers stop with them), so no task wakes up into an object that is gone.
class TaskScope final
{
public:
    TaskScope() = default;
    TaskScope(const TaskScope &) = delete;
    TaskScope &operator=(const TaskScope &) = delete;
    ~TaskScope()
    {
        std::unordered_set<void *> pending = std::move(m_pending);
        m_pending.clear();
        for (void *address : pending)
            std::coroutine_handle<>::from_address(address).destroy();
    }

    std::size_t pendingCount() const { return m_pending.size(); }

private:
    friend void detail::finishDetachedTask(std::coroutine_handle<>,
                                           detail::TaskPromiseBase &) noexcept;
    template <class> friend class Task;

    void add(std::coroutine_handle<> handle) { m_pending.insert(handle.address()); }
    void remove(std::coroutine_handle<> handle) { m_pending.erase(handle.address()); }

    std::unordered_set<void *> m_pending;
};

namespace detail {

inline void finishDetachedTask(std::coroutine_handle<> handle, TaskPromiseBase &promise) noexcept
{
    std::exception_ptr error = promise.exception;
    TaskErrorHandler onError = std::move(promise.onError);
    if (promise.scope)
        promise.scope->remove(handle);
    handle.destroy();
    if (error && onError) {
        try {
            onError(error);
        } catch (...) {
            // The handler is the last stop; nothing may escape into the event loop.
        }
    }
}

template <class T> Task<T> TaskPromise<T>::get_return_object() noexcept
{
    return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}

inline Task<void> TaskPromise<void>::get_return_object() noexcept
{
    return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}

} // namespace detail

template <class T> void Task<T>::start(TaskErrorHandler onError, TaskScope *scope) &&
{
    if (!m_handle)
        return;
    Handle handle = std::exchange(m_handle, {});
    promise_type &promise = handle.promise();
    promise.detached = true;
    promise.onError = std::move(onError);
    promise.scope = scope;
    if (scope)
        scope->add(handle);
    handle.resume();
}

} // namespace tavrel
