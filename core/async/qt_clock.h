#pragma once

#include "core/async/clock.h"

namespace tavrel {

// The real clock: QDateTime for the time, QTimer on the UI thread's event loop for the timers.
class QtClock final : public Clock
{
public:
    QDateTime currentDateTime() const override;
    std::unique_ptr<Timer> startTimer(std::chrono::milliseconds interval, TimerMode mode,
                                      std::function<void()> onTimeout) override;
};

} // namespace tavrel
