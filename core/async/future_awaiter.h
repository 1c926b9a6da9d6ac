#pragma once

#include <QCoreApplication>
#include <QException>
#include <QFuture>
#include <QFutureWatcher>
#include <QThread>

#include <coroutine>
#include <memory>
#include <stdexcept>

namespace tavrel {

// The background work behind a future was cancelled before it gave a result.
class FutureCancelledError final : public std::runtime_error
{
public:
    FutureCancelledError() : std::runtime_error("The background work was cancelled.") {}
};

namespace detail {

struct DeleteLater
{
    // Disconnected first: a coroutine destroyed while waiting must not be resumed by a finish
    // that arrives before the deferred delete.
    void operator()(QObject *object) const
    {
        object->disconnect();
        object->deleteLater();
    }
};

// An exception thrown by work run with QtConcurrent comes back wrapped; hand the caller the
// original one, so it can catch the storage's own error types.
template <class Get>
decltype(auto) unwrapFutureException(Get &&get)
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

// co_await awaitFuture(future): suspends until the future has finished, resumes on the UI thread
// (the watcher lives there) and gives its result or rethrows its exception. Awaited from the UI
// thread only.
template <class T>
class FutureAwaiter final
{
public:
    explicit FutureAwaiter(QFuture<T> future) : m_future(std::move(future)) {}

    bool await_ready() const noexcept { return m_future.isFinished(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
        m_watcher.reset(new QFutureWatcher<T>);
        QObject::connect(m_watcher.get(), &QFutureWatcherBase::finished, m_watcher.get(),
                         [handle] { handle.resume(); });
        m_watcher->setFuture(m_future);
    }

    T await_resume()
    {
        m_watcher.reset();
        return detail::unwrapFutureException([this]() -> T {
            if constexpr (std::is_void_v<T>) {
                m_future.waitForFinished();
                if (m_future.isCanceled())
                    throw FutureCancelledError();
            } else {
                if (m_future.isCanceled() && m_future.resultCount() == 0) {
                    m_future.waitForFinished(); // rethrows a stored exception first
                    throw FutureCancelledError();
                }
                return m_future.result();
            }
        });
    }

private:
    QFuture<T> m_future;
    std::unique_ptr<QFutureWatcher<T>, detail::DeleteLater> m_watcher;
};

template <class T>
FutureAwaiter<T> awaitFuture(QFuture<T> future)
{
    return FutureAwaiter<T>(std::move(future));
}

} // namespace tavrel
