#pragma once

#include <QFuture>
#include <QPromise>

#include <exception>
#include <utility>

namespace tavrel {

// The promise behind a dialog's or panel's future. It finishes once: with the first outcome
// given, or, when it is destroyed without one (the card or panel went away with its window),
// with the fallback, so no caller waits on a future that never finishes.
template <class R> class OutcomePromise final
{
public:
    OutcomePromise() : m_fallback() { m_promise.start(); }
    explicit OutcomePromise(R fallback) : m_fallback(std::move(fallback)) { m_promise.start(); }
    ~OutcomePromise() { finish(std::move(m_fallback)); }
    OutcomePromise(const OutcomePromise &) = delete;
    OutcomePromise &operator=(const OutcomePromise &) = delete;

    QFuture<R> future() { return m_promise.future(); }
    bool isDone() const { return m_done; }

    void finish(R value)
    {
        if (m_done)
            return;
        m_done = true;
        m_promise.addResult(std::move(value));
        m_promise.finish();
    }

    void fail(std::exception_ptr error)
    {
        if (m_done)
            return;
        m_done = true;
        m_promise.setException(std::move(error));
        m_promise.finish();
    }

private:
    QPromise<R> m_promise;
    R m_fallback;
    bool m_done = false;
};

template <> class OutcomePromise<void> final
{
public:
    OutcomePromise() { m_promise.start(); }
    ~OutcomePromise() { finish(); }
    OutcomePromise(const OutcomePromise &) = delete;
    OutcomePromise &operator=(const OutcomePromise &) = delete;

    QFuture<void> future() { return m_promise.future(); }
    bool isDone() const { return m_done; }

    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        m_promise.finish();
    }

    void fail(std::exception_ptr error)
    {
        if (m_done)
            return;
        m_done = true;
        m_promise.setException(std::move(error));
        m_promise.finish();
    }

private:
    QPromise<void> m_promise;
    bool m_done = false;
};

// A future already finished with a value-initialised R (nullopt, a cancelled result).
template <class R = void> QFuture<R> finishedFuture()
{
    OutcomePromise<R> promise;
    return promise.future();
}

} // namespace tavrel
