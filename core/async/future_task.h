#pragma once

#include "core/async/background_work.h"

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>

#include <coroutine>
#include <exception>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

// Lets the media operations and the migration be written as straight-line coroutines on the UI
// thread: a coroutine returning FutureTask<T> runs at once up to its first wait, hands its caller
// a QFuture<T>, and resumes on the application's thread each time an awaited future finishes.
namespace tavrel::storage_async {

template <class T> class FutureTask;

namespace detail {

template <class T> struct PromiseBase
{
    QPromise<T> promise;

    PromiseBase() { promise.start(); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception()
    {
        promise.setException(std::current_exception());
        promise.finish();
    }
};

template <class T> struct Promise : PromiseBase<T>
{
    FutureTask<T> get_return_object();
    template <class U> void return_value(U &&value)
    {
        this->promise.addResult(std::forward<U>(value));
        this->promise.finish();
    }
};

template <> struct Promise<void> : PromiseBase<void>
{
    FutureTask<void> get_return_object();
    void return_void() { this->promise.finish(); }
};

} // namespace detail

template <class T> class FutureTask final
{
public:
    using promise_type = detail::Promise<T>;

    QFuture<T> future() const { return m_future; }
    operator QFuture<T>() const { return m_future; }

private:
    friend promise_type;
    explicit FutureTask(QFuture<T> future) : m_future(std::move(future)) {}
    QFuture<T> m_future;
};

template <class T> FutureTask<T> detail::Promise<T>::get_return_object()
{
    return FutureTask<T>(this->promise.future());
}

inline FutureTask<void> detail::Promise<void>::get_return_object()
{
    return FutureTask<void>(this->promise.future());
}

// co_await awaited(future): the future's result, or its exception rethrown (unwrapped from
// QUnhandledException). Awaited on the application's thread only.
template <class T> class FutureAwaiter final
{
public:
    explicit FutureAwaiter(QFuture<T> future) : m_future(std::move(future)) {}

    bool await_ready() const { return m_future.isFinished(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        auto *watcher = new QFutureWatcher<T>(QCoreApplication::instance());
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, handle] {
            watcher->deleteLater();
            handle.resume();
        });
        watcher->setFuture(m_future);
    }
    T await_resume()
    {
        if constexpr (std::is_void_v<T>) {
            waitForResult(m_future);
            if (m_future.isCanceled())
                throw std::runtime_error("The background work was cancelled.");
        } else {
            if (m_future.isCanceled() && m_future.resultCount() == 0) {
                waitForResult(m_future); // rethrows a stored exception first
                throw std::runtime_error("The background work was cancelled.");
            }
            return waitForResult(m_future);
        }
    }

private:
    QFuture<T> m_future;
};

template <class T> FutureAwaiter<T> awaited(QFuture<T> future)
{
    return FutureAwaiter<T>(std::move(future));
}

template <class T> FutureAwaiter<T> awaited(const FutureTask<T> &task)
{
    return FutureAwaiter<T>(task.future());
}

} // namespace tavrel::storage_async
