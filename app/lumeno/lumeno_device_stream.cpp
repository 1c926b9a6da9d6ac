/*
 * Queues device reports for one coroutine that awaits next(). The first await runs the listen
 * handler; add() and close() change the state and post a wake-up, and the event loop then resumes
 * the coroutine, which takes the oldest report or sees the end. No lock guards this state.
 */
#include "app/lumeno/lumeno_device_stream.h"

#include <QMetaObject>

#include <utility>

namespace tavrel {

LumenoDeviceStream::LumenoDeviceStream(std::function<void()> onListen,
                                       std::function<void()> onCancel)
    : m_onListen(std::move(onListen)), m_onCancel(std::move(onCancel))
{}

LumenoDeviceStream::~LumenoDeviceStream() = default;

void LumenoDeviceStream::add(LumenoDeviceModel report)
{
    if (m_closed)
        return;
    m_reports.push_back(std::move(report));
    wake();
}

std::vector<LumenoDeviceModel> LumenoDeviceStream::takeWaiting(std::size_t most)
{
    std::vector<LumenoDeviceModel> taken;
    while (!m_reports.empty() && taken.size() < most) {
        taken.push_back(std::move(m_reports.front()));
        m_reports.pop_front();
    }
    return taken;
}

void LumenoDeviceStream::close()
{
    if (m_closed)
        return;
    // Set before the cancel handler runs, so a close() or add() from inside it does nothing.
    // Reports not yet taken are dropped, and without a listener there is nothing to cancel.
    m_closed = true;
    m_reports.clear();
    if (m_listening && m_onCancel)
        std::exchange(m_onCancel, {})();
    wake();
}

void LumenoDeviceStream::closeUnavailable()
{
    if (m_closed)
        return;
    // Set before closing, so the cancel handler and the listener can already see the reason.
    m_unavailable = true;
    close();
}

void LumenoDeviceStream::listen()
{
    if (m_listening || m_closed)
        return;
    m_listening = true;
    if (m_onListen)
        std::exchange(m_onListen, {})();
}

void LumenoDeviceStream::wake()
{
    // With nobody waiting, the next await_ready() sees the change itself. Three reports added in
    // one turn post one wake-up; the other two stay queued.
    if (!m_waiting || m_wakePosted)
        return;
    m_wakePosted = true;
    QMetaObject::invokeMethod(
        m_context.get(),
        [weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_wakePosted = false;
            // Emptied before resuming, since the coroutine may wait again at once and store a new
            // handle.
            if (auto handle = std::exchange(self->m_waiting, {}))
                handle.resume();
        },
        Qt::QueuedConnection);
}

LumenoDeviceStream::Next::~Next()
{
    // A listener destroyed while it waits must not be resumed.
    if (m_suspended && m_stream->m_waiting)
        m_stream->m_waiting = {};
}

bool LumenoDeviceStream::Next::await_ready()
{
    m_stream->listen();
    return !m_stream->m_reports.empty() || m_stream->m_closed;
}

void LumenoDeviceStream::Next::await_suspend(std::coroutine_handle<> handle)
{
    m_suspended = true;
    m_stream->m_waiting = handle;
}

std::optional<LumenoDeviceModel> LumenoDeviceStream::Next::await_resume()
{
    m_suspended = false;
    if (m_stream->m_reports.empty())
        return std::nullopt;
    LumenoDeviceModel report = std::move(m_stream->m_reports.front());
    m_stream->m_reports.pop_front();
    return report;
}

} // namespace tavrel
