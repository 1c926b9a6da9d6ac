#pragma once

#include "core/models/lumeno_device_model.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QHostAddress>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QUdpSocket;

namespace tavrel {

class Clock;
class Timer;

inline constexpr quint16 kLumenoProbePort = 8031;
inline constexpr std::chrono::seconds kLumenoProbeWindow{5};
// A device record is a few hundred bytes; anything much larger is not a reply.
inline constexpr qint64 kMaxProbeReplySize = 8 * 1024;
// A device answers once or twice; the replies kept for decoding are the latest few.
inline constexpr std::size_t kMaxKeptProbeReplies = 8;

// The device record in a probe reply, with ipAddress set to the probed address; nullopt for a
// reply that is not valid UTF-8, not exactly one JSON object ("{" first, "}" last, nothing
// trimmed), lacks the validation text, cannot be read as a record, or reports a port outside
// 0..65535.
std::optional<LumenoDeviceModel> readProbeReply(const QByteArray &datagram,
                                                const std::string &probedAddress);

// One probe of a device: sends the discovery datagram from a fresh UDP socket to the address's
// probe port, reads the replies for the whole probe window and then reports the last valid one
// (or none). Replies from any other address, and oversized ones, are ignored. The replies are
// decoded on a worker once the window has closed, so hundreds of devices answering at once cost
// the UI thread nothing but their datagrams. Destroying the probe cancels it without a report.
class LumenoProbe final
{
public:
    using OnDone = std::function<void(std::optional<LumenoDeviceModel>)>;

    LumenoProbe(Clock &clock, const std::string &address, OnDone onDone,
                quint16 port = kLumenoProbePort);
    ~LumenoProbe();
    LumenoProbe(const LumenoProbe &) = delete;
    LumenoProbe &operator=(const LumenoProbe &) = delete;

    bool isDone() const { return m_done; }

private:
    void readReplies();
    void finish();

    std::string m_address;
    QHostAddress m_host;
    OnDone m_onDone;
    std::unique_ptr<QUdpSocket> m_socket;
    std::unique_ptr<Timer> m_timer;
    // The latest replies from the probed address, undecoded.
    std::deque<QByteArray> m_replies;
    std::unique_ptr<QFutureWatcher<std::optional<LumenoDeviceModel>>> m_decoding;
    bool m_done = false;
};

} // namespace tavrel
