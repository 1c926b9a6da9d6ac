/*
 * Checks the two clocks through the timers they hand out. The fake clock moves only when a test
 * advances it, so its firing times can be compared exactly, while the Qt clock needs a running
 * event loop and is polled with waitUntil. In both, the object returned by startTimer controls the
 * timer's life: replacing or resetting it ends the timer.
 */
#include "core/async/qt_clock.h"
#include "support/fake_clock.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace tavrel {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;

using testing::waitUntil;

TEST(FakeClock, RestartedPeriodicTimerFiresAnIntervalAfterTheLastRestart)
{
    FakeClock clock;
    std::vector<long long> firedAt;
    auto start = [&] {
        return clock.startTimer(600s, TimerMode::periodic, [&] {
            firedAt.push_back(
                std::chrono::duration_cast<std::chrono::seconds>(clock.elapsed()).count());
        });
    };
    auto timer = start();
    clock.advance(300s);
    timer = start(); // a change restarts the backup timer
    clock.advance(1500s);
    // Started at 0 s and restarted at 300 s, the timer is due at 900 s and 1500 s; advancing stops
    // at 1800 s, before the next one at 2100 s. A replaced timer still running would add 600 s.
    EXPECT_EQ(firedAt, (std::vector<long long>{900, 1500}));
    const QDateTime before = clock.currentDateTime();
    clock.advance(2500ms);
    EXPECT_EQ(before.msecsTo(clock.currentDateTime()), 2500);
    timer.reset();
    EXPECT_EQ(clock.activeTimerCount(), 0u);
}

TEST(QtClock, TimersRunOnTheEventLoopAndMayBeDestroyedInTheirOwnCallback)
{
    QtClock clock;
    std::unique_ptr<Timer> periodic;
    int ticks = 0;
    periodic = clock.startTimer(1ms, TimerMode::periodic, [&] {
        // The reset destroys the timer while its own callback is still on the stack.
        if (++ticks == 3)
            periodic.reset();
    });
    bool singleFired = false;
    auto single = clock.startTimer(0ms, TimerMode::singleShot, [&] { singleFired = true; });
    ASSERT_TRUE(waitUntil([&] { return ticks == 3 && singleFired; }));
    EXPECT_FALSE(periodic);
    // One more turn of the event loop gives a leftover tick the chance to show up.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 3);
    EXPECT_LE(std::abs(clock.currentDateTime().msecsTo(QDateTime::currentDateTime())), 1000);
}

} // namespace
} // namespace tavrel
