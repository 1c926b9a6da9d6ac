#pragma once

#include <QException>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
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

template <class Fn>
auto runInBackground(Fn fn)
{
    return runInBackground(nullptr, std::move(fn));
}

// Runs fn on pool like runInBackground, but the future holds no claim on the queued task. A
// QtConcurrent future lets a thread that blocks on it take its task out of the pool's queue and
// run it at once on the waiting thread, ahead of the task in progress; a one-thread pool fed
// through here keeps its tasks strictly one after the other, in order, whoever waits.
template <class Fn>
auto runInQueue(QThreadPool &pool, Fn fn) -> QFuture<std::invoke_result_t<Fn &>>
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

// Blocks until future has finished and gives its result or rethrows its exception, unwrapped
// from QUnhandledException. For background work only: the UI thread never waits like this.
template <class T>
T waitForResult(QFuture<T> future)
{
    try {
        if constexpr (std::is_void_v<T>) {
            future.waitForFinished();
        } else {
            return future.result();
        }
    } catch (const QUnhandledException &wrapped) {
        if (wrapped.exception())
            std::rethrow_exception(wrapped.exception());
        throw;
    }
}

} // namespace tavrel
