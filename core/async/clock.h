#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

namespace tavrel {

// A running timer. Destroying it stops it; it never calls back after that, also when destroyed
// from inside its own callback.
class Timer
{
public:
    virtual ~Timer() = default;
};

enum class TimerMode { singleShot, periodic };

// The time and the timers the program waits on, so every wait can be run by a fake clock in
// tests without sleeping.
class Clock
{
public:
    virtual ~Clock() = default;

    // The current local date and time.
    virtual QDateTime currentDateTime() const = 0;

    // Calls onTimeout on the UI thread after `interval` (and every `interval` for a periodic
    // timer) until the returned timer is destroyed.
    virtual std::unique_ptr<Timer> startTimer(std::chrono::milliseconds interval, TimerMode mode,
                                              std::function<void()> onTimeout) = 0;
};

} // namespace tavrel
