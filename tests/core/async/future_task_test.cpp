/*
 * Exercises coroutine tasks that hand work to a background thread and continue on the thread that
 * runs the event loop. Results and exceptions travel from the worker through an awaited future
 * into the task's own future, where waitForResult gives them out. The tests first turn the event
 * loop until a future has finished and only then take its result. Promises driven by hand cover
 * cancelled work, with and without a stored result.
 */
#include "core/async/background_work.h"
#include "core/async/future_awaiter.h"
#include "core/async/future_task.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPromise>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

namespace tavrel {
namespace {

using namespace std::chrono_literals;

struct ReadFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Runs the event loop until the future has finished, never sleeping.
template <class T> bool finishes(const QFuture<T> &future)
{
    QDeadlineTimer deadline(5s);
    while (!future.isFinished()) {
        // A task that never finishes makes the helper return false after about 5 s instead of
        // hanging the test run.
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// The pointer is written after the resume, so its target must outlive the task.
FutureTask<int> doubledInBackground(int value, QThread **resumedOn)
{
    auto work = [value] { return value * 2; };
    const int doubled = co_await awaited(runInBackground(work));
    *resumedOn = QThread::currentThread();
    co_return doubled;
}

FutureTask<void> failingStep()
{
    // The return type is spelled out because a body that only throws would be deduced as void.
    auto work = []() -> int { throw ReadFailure("showdata.json is missing"); };
    co_await awaited(runInBackground(work));
}

// The error crosses two futures before it is caught here: from the worker to failingStep, then
// from failingStep to this task.
FutureTask<std::string> outerTask()
{
    try {
        co_await awaited(failingStep());
    } catch (const ReadFailure &error) {
        co_return std::string("caught: ") + error.what();
    }
    co_return std::string("nothing caught");
}

TEST(FutureTask, StepsResumeOnTheUiThreadAndPassResultsAndTheWorkersOwnErrors)
{
    QThread *resumedOn = nullptr;
    const QFuture<int> doubled = doubledInBackground(21, &resumedOn);
    ASSERT_TRUE(finishes(doubled));
    EXPECT_EQ(waitForResult(doubled), 42);
    EXPECT_EQ(resumedOn, QCoreApplication::instance()->thread());

    const QFuture<std::string> outer = outerTask();
    ASSERT_TRUE(finishes(outer));
    EXPECT_EQ(waitForResult(outer), "caught: showdata.json is missing");

    const QFuture<void> failed = failingStep();
    ASSERT_TRUE(finishes(failed));
    // The exact type matters: an error wrapped or turned into a plain std::runtime_error on the
    // way would fail here.
    EXPECT_THROW(waitForResult(failed), ReadFailure);
}

TEST(WaitForResult, WorkCancelledWithoutAResultIsAnError)
{
    QPromise<int> withoutResult;
    withoutResult.start();
    withoutResult.future().cancel();
    withoutResult.finish();
    EXPECT_THROW(waitForResult(withoutResult.future()), FutureCancelledError);

    QPromise<void> voidWork;
    voidWork.start();
    voidWork.future().cancel();
    voidWork.finish();
    // A void future carries no value, so only its cancelled state tells this from success.
    EXPECT_THROW(waitForResult(voidWork.future()), FutureCancelledError);

    // A result given before the cancel still counts.
    QPromise<int> withResult;
    withResult.start();
    // The result has to be added before the cancel, as a cancelled QPromise ignores new results.
    withResult.addResult(7);
    withResult.future().cancel();
    withResult.finish();
    EXPECT_EQ(waitForResult(withResult.future()), 7);
}

} // namespace
} // namespace tavrel
