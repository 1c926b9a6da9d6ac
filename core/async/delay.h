#pragma once

#include "core/async/clock.h"

#include <chrono>
#include <coroutine>
#include <memory>

namespace tavrel {

// co_await delay(clock, 2s): resumes the coroutine after the interval on the clock. Destroying the
// waiting coroutine stops the timer.
class DelayAwaiter final
{
public:
    DelayAwaiter(Clock &clock, std::chrono::milliseconds interval)
        : m_clock(clock), m_interval(interval)
    {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_timer =
            m_clock.startTimer(m_interval, TimerMode::singleShot, [handle] { handle.resume(); });
    }
    void await_resume() noexcept { m_timer.reset(); }

private:
    Clock &m_clock;
    std::chrono::milliseconds m_interval;
    std::unique_ptr<Timer> m_timer;
};

inline DelayAwaiter delay(Clock &clock, std::chrono::milliseconds interval)
{
    return DelayAwaiter(clock, interval);
}

} // namespace tavrel
