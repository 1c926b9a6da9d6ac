#pragma once

#include <QException>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace tavrel {

// Runs fn on pool (the global pool when null). The future gives fn's result, or holds the very
// exception fn threw: QtConcurrent::run alone would wrap any exception that is no QException in
// QUnhandledException, and callers could no longer catch StorageException.
template <class Fn>
auto runInBackground(QThreadPool *pool, Fn fn) -> QFuture<std::invoke_result_t<Fn &>>
{
    using Result = std::invoke_result_t<Fn &>;
    auto body = [fn = std::move(fn)](QPromise<Result> &promise) mutable {
        try {
            if constexpr (std::is_void_v<Result>)
                fn();
            else
                promise.addResult(fn());
        } catch (...) {
            promise.setException(std::current_exception());
        }
    };
    if (pool)
        return QtConcurrent::run(pool, std::move(body));
    return QtConcurrent::run(std::move(body));
}

template <class Fn> auto runInBackground(Fn fn)
{
    return runInBackground(nullptr, std::move(fn));
}

// Runs fn on pool like runInBackground, but the future holds no claim on the queued task. A
// QtConcurrent future lets a thread that blocks on it take its task out of the pool's queue and
// run it at once on the waiting thread, ahead of the task in progress; a one-thread pool fed
// through here keeps its tasks strictly one after the other, in order, whoever waits.
template <class Fn> auto runInQueue(QThreadPool &pool, Fn fn) -> QFuture<std::invoke_result_t<Fn &>>
{
    using Result = std::invoke_result_t<Fn &>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    pool.start([promise, fn = std::move(fn)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>)
                fn();
            else
                promise->addResult(fn());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

// The background work behind a future was cancelled before it gave a result.
class FutureCancelledError final : public std::runtime_error
{
public:
    FutureCancelledError() : std::runtime_error("The background work was cancelled.") {}
};

namespace detail {

// An exception thrown by work run with QtConcurrent comes back wrapped; hand the caller the
// original one, so it can catch the storage's own error types.
template <class Get> decltype(auto) unwrapFutureException(Get &&get)
{
    try {
        return get();
    } catch (const QUnhandledException &wrapped) {
        if (wrapped.exception())
            std::rethrow_exception(wrapped.exception());
        throw;
    }
}

} // namespace detail

// Blocks until future has finished and gives its result or rethrows its exception (unwrapped
// from QUnhandledException); FutureCancelledError when it was cancelled without a result. The
// wait comes first: with Qt 6.4, result() on a future whose worker is still storing its
// exception can read a result never stored or rethrow a garbage pointer. For background work
// and finished futures only: the UI thread never blocks like this.
template <class T> T waitForResult(QFuture<T> future)
{
    return detail::unwrapFutureException([&future]() -> T {
        future.waitForFinished();
        if constexpr (std::is_void_v<T>) {
            if (future.isCanceled())
                throw FutureCancelledError();
        } else {
            if (future.isCanceled() && future.resultCount() == 0)
                throw FutureCancelledError();
            return future.result();
        }
    });
}

} // namespace tavrel
