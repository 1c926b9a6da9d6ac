#pragma once

#include "core/async/future_awaiter.h"

#include <QFuture>
#include <QPromise>

#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

// Lets work made of several background steps (the media operations, the migration) be written
// as a straight-line coroutine on the UI thread: a coroutine returning FutureTask<T> runs at once
// up to its first wait, hands its caller a QFuture<T>, and resumes on the application's thread
// each time a future it awaits with awaited finishes.
namespace tavrel {

template <class T> class FutureTask;

namespace detail {

template <class T> struct FutureTaskPromiseBase
{
    QPromise<T> promise;

    FutureTaskPromiseBase() { promise.start(); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception()
    {
        promise.setException(std::current_exception());
        promise.finish();
    }
};

template <class T> struct FutureTaskPromise : FutureTaskPromiseBase<T>
{
    FutureTask<T> get_return_object();
    template <class U> void return_value(U &&value)
    {
        this->promise.addResult(std::forward<U>(value));
        this->promise.finish();
    }
};

template <> struct FutureTaskPromise<void> : FutureTaskPromiseBase<void>
{
    FutureTask<void> get_return_object();
    void return_void() { this->promise.finish(); }
};

} // namespace detail

template <class T> class FutureTask final
{
public:
    using promise_type = detail::FutureTaskPromise<T>;

    QFuture<T> future() const { return m_future; }
    operator QFuture<T>() const { return m_future; }

private:
    friend promise_type;
    explicit FutureTask(QFuture<T> future) : m_future(std::move(future)) {}
    QFuture<T> m_future;
};

template <class T> FutureTask<T> detail::FutureTaskPromise<T>::get_return_object()
{
    return FutureTask<T>(this->promise.future());
}

inline FutureTask<void> detail::FutureTaskPromise<void>::get_return_object()
{
    return FutureTask<void>(this->promise.future());
}

// co_await awaited(task): the task's result, or its exception rethrown.
template <class T> FutureAwaiter<T> awaited(const FutureTask<T> &task)
{
    return FutureAwaiter<T>(task.future());
}

} // namespace tavrel
