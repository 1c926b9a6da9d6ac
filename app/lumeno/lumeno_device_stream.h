#pragma once

#include "core/models/lumeno_device_model.h"

#include <QObject>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavrel {

// A single-listener sequence of device reports. The first next() subscribes (the listen handler
// runs); close() ends it: a waiting listener sees the end, and the cancel handler runs once.
// A listener waiting in next() is resumed from the event loop, never from inside add() or
// close(), so DNS-SD and socket callbacks never run store code.
class LumenoDeviceStream final : public std::enable_shared_from_this<LumenoDeviceStream>
{
public:
    LumenoDeviceStream(std::function<void()> onListen, std::function<void()> onCancel);
    ~LumenoDeviceStream();
    LumenoDeviceStream(const LumenoDeviceStream &) = delete;
    LumenoDeviceStream &operator=(const LumenoDeviceStream &) = delete;

    bool isClosed() const { return m_closed; }
    // Dropped once closed.
    void add(LumenoDeviceModel report);
    // Up to `most` of the reports that are waiting, oldest first, taken out of the sequence: a
    // listener takes a burst of reports at once.
    std::vector<LumenoDeviceModel> takeWaiting(std::size_t most);
    void close();
    // Ends it because the system's device discovery service is not running.
    void closeUnavailable();
    bool endedUnavailable() const { return m_unavailable; }

    class Next
    {
    public:
        explicit Next(std::shared_ptr<LumenoDeviceStream> stream) : m_stream(std::move(stream)) {}
        Next(const Next &) = delete;
        Next &operator=(const Next &) = delete;
        ~Next();
        bool await_ready();
        void await_suspend(std::coroutine_handle<> handle);
        // The next report, or nullopt once the sequence has ended.
        std::optional<LumenoDeviceModel> await_resume();

    private:
        std::shared_ptr<LumenoDeviceStream> m_stream;
        bool m_suspended = false;
    };
    // co_await stream->next()
    Next next() { return Next(shared_from_this()); }

private:
    void listen();
    void wake();

    std::function<void()> m_onListen;
    std::function<void()> m_onCancel;
    std::deque<LumenoDeviceModel> m_reports;
    std::coroutine_handle<> m_waiting;
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    bool m_listening = false;
    bool m_closed = false;
    bool m_unavailable = false;
    bool m_wakePosted = false;
};

} // namespace tavrel
