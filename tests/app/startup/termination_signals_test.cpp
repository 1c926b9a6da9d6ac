// The termination signals as the process receives them: the handler only hands them over, the
// program hears of them on its own event loop.
#include "app/startup/termination_signals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <vector>

namespace tavrel {
namespace {

bool runEventsUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

TEST(TerminationSignals, EachReachesTheEventLoopAndTheEarlierHandlersComeBack)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        struct sigaction before
        {
        };
        ASSERT_EQ(::sigaction(signal, nullptr, &before), 0);
        std::vector<int> heard;
        Qt::HANDLE heardOn = nullptr;
        {
            TerminationSignals watch([&](int number) {
                heard.push_back(number);
                heardOn = QThread::currentThreadId();
            });
            ASSERT_EQ(::raise(signal), 0);
            // Only the pipe was written inside the handler.
            EXPECT_TRUE(heard.empty());
            ASSERT_TRUE(runEventsUntil([&] { return !heard.empty(); }));
            EXPECT_EQ(heard, std::vector<int>{signal});
            EXPECT_EQ(heardOn, QThread::currentThreadId());
            EXPECT_THROW(TerminationSignals([](int) {}), std::runtime_error);
        }
        // The handler before the watch is back.
        struct sigaction now
        {
        };
        ASSERT_EQ(::sigaction(signal, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, before.sa_handler);
    }
}

} // namespace
} // namespace tavrel
