#pragma once

#include "core/async/background_work.h"

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QThread>

#include <coroutine>
#include <memory>

namespace tavrel {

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

} // namespace detail

// co_await awaited(future): suspends until the future has finished, resumes on the UI thread
// (the watcher lives there) and gives its result or rethrows its exception, as waitForResult
// does. Awaited from the UI thread only. Destroying the waiting coroutine stops the watch.
template <class T> class FutureAwaiter final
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

    // The future has finished by now, so this never blocks.
    T await_resume()
    {
        m_watcher.reset();
        return waitForResult(m_future);
    }

private:
    QFuture<T> m_future;
    std::unique_ptr<QFutureWatcher<T>, detail::DeleteLater> m_watcher;
};

template <class T> FutureAwaiter<T> awaited(QFuture<T> future)
{
    return FutureAwaiter<T>(std::move(future));
}

} // namespace tavrel
