#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>

namespace tavrel {

// The inactivity rule of every network transfer of ours: a request that moves nothing for
// `silence` fails, and so does a transfer that moves less than `minBytes` in any `window`.
struct TransferInactivityLimits
{
    static constexpr std::chrono::seconds kSilence{30};
    static constexpr std::chrono::seconds kWindow{30};
    static constexpr std::int64_t kMinBytes = 64 * 1024;

    std::chrono::milliseconds silence = kSilence;
    // Zero: no progress rule.
    std::chrono::milliseconds window = kWindow;
    std::int64_t minBytes = kMinBytes;
};

// Watches a transfer's progress on the event loop: when less than minBytes moved in the last
// window (any stretch of that length, measured at a tenth of it), onStall runs once. A device
// that trickles a byte now and then thus fails, where a time-out restarted by every byte would
// wait for ever.
class TransferWatch final : public QObject
{
public:
    TransferWatch(std::chrono::milliseconds window, std::int64_t minBytes,
                  std::function<void()> onStall, QObject *parent = nullptr);

    // The bytes moved so far.
    void moved(std::int64_t total) { m_total = total; }
    // Ends the watch (the transfer is done, or only waits for its reply now).
    void stop() { m_timer.stop(); }

private:
    void check();

    struct Sample
    {
        std::int64_t atMs;
        std::int64_t total;
    };

    std::int64_t m_windowMs;
    std::int64_t m_minBytes;
    std::function<void()> m_onStall;
    std::int64_t m_total = 0;
    std::deque<Sample> m_samples;
    QElapsedTimer m_elapsed;
    QTimer m_timer;
};

} // namespace tavrel
