#pragma once

#include "core/async/clock.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace tavrel::testing {

// A clock for tests: time stands still until advance() moves it, and the timers due on the way
// fire in order of their due time (then of their start), each seeing the time it was due at.
// Timers started by a callback fire in the same advance when they fall due within it, so a chain
// of waits runs to its end without sleeping.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 3, 1), QTime(19, 30)))
        : m_now(std::move(start)), m_shared(std::make_shared<Shared>())
    {}

    QDateTime currentDateTime() const override { return m_now; }

    std::unique_ptr<Timer> startTimer(std::chrono::milliseconds interval, TimerMode mode,
                                      std::function<void()> onTimeout) override
    {
        const std::uint64_t id = m_shared->nextId++;
        m_shared->timers.emplace(
            id, Entry{m_elapsed + interval, interval, mode,
                      std::make_shared<std::function<void()>>(std::move(onTimeout))});
        return std::make_unique<FakeTimer>(m_shared, id);
    }

    // Moves the time on, firing every timer that falls due up to the new time.
    void advance(std::chrono::milliseconds duration)
    {
        const std::chrono::milliseconds target = m_elapsed + duration;
        while (true) {
            auto due = m_shared->timers.end();
            for (auto it = m_shared->timers.begin(); it != m_shared->timers.end(); ++it) {
                if (it->second.due <= target &&
                    (due == m_shared->timers.end() || it->second.due < due->second.due))
                    due = it;
            }
            if (due == m_shared->timers.end())
                break;
            setElapsed(due->second.due);
            auto callback = due->second.callback; // kept alive while it runs
            if (due->second.mode == TimerMode::periodic)
                due->second.due += std::max(due->second.interval, std::chrono::milliseconds(1));
            else
                m_shared->timers.erase(due);
            (*callback)();
        }
        setElapsed(target);
    }

    std::chrono::milliseconds elapsed() const { return m_elapsed; }
    std::size_t activeTimerCount() const { return m_shared->timers.size(); }

private:
    struct Entry
    {
        std::chrono::milliseconds due;
        std::chrono::milliseconds interval;
        TimerMode mode;
        std::shared_ptr<std::function<void()>> callback;
    };
    struct Shared
    {
        std::uint64_t nextId = 1;
        // Ordered by id, so among timers due at once the earliest started fires first.
        std::map<std::uint64_t, Entry> timers;
    };

    class FakeTimer final : public Timer
    {
    public:
        FakeTimer(std::weak_ptr<Shared> shared, std::uint64_t id)
            : m_shared(std::move(shared)), m_id(id)
        {}
        ~FakeTimer() override
        {
            if (auto shared = m_shared.lock())
                shared->timers.erase(m_id);
        }

    private:
        std::weak_ptr<Shared> m_shared;
        std::uint64_t m_id;
    };

    void setElapsed(std::chrono::milliseconds elapsed)
    {
        m_now = m_now.addMSecs((elapsed - m_elapsed).count());
        m_elapsed = elapsed;
    }

    QDateTime m_now;
    std::chrono::milliseconds m_elapsed{0};
    std::shared_ptr<Shared> m_shared;
};

} // namespace tavrel::testing
