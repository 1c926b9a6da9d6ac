/*
 * Tests asynchronous actions: coroutines that are dispatched like plain actions, wait on a clock
 * or a future and dispatch further actions on their way. The AsyncTest fixture gives the store a
 * chain that first notes each action's name and then runs the asynchronous ones, so seen lists
 * what entered the chain and reduced what got as far as the reducer. Delays pass only when a test
 * advances the fake clock, while work on other threads needs waitUntil(). The AsyncActionLifetime
 * tests make their own store so that they can destroy it in the middle of a wait.
 */
#include "app/effects/async/async_action.h"
#include "app/effects/middleware/async_action_runner.h"
#include "core/async/delay.h"
#include "core/async/future_awaiter.h"
#include "core/async/task.h"

#include "app/store/app_state.h"
#include "app/store/store_test_support.h"
#include "core/models/copy_with.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPromise>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrel {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;
using testing::RecordedErrors;
using testing::servicesWith;

// A plain action with one number, so the width in the state tells which dispatch was reduced last.
struct AsyncResize
{
    static constexpr std::string_view kName = "Resize";
    double width = 0;
};

// An action it does not know gives back the same state pointer. A resize makes a new window state
// inside a new AppState, so whoever holds the old pointer keeps the old width.
AppStatePtr resizeReducer(const AppStatePtr &state, const Action &action)
{
    if (const auto *resize = action.as<AsyncResize>()) {
        return copyWith(state, [&](AppState &s) {
            s.windowState =
                copyWith(s.windowState, [&](WindowState &w) { w.size = QSizeF(resize->width, 1); });
        });
    }
    return state;
}

using testing::waitUntil;

class AsyncTest : public ::testing::Test
{
protected:
    AsyncTest()
    {
        std::vector<Middleware> chain;
        // Has to stand before asyncActionRunner, which does not pass asynchronous actions on:
        // behind it, this recorder would miss them.
        chain.push_back([this](Store &, const Action &action, const Next &next) {
            seen.push_back(std::string(action.name()));
            next(action);
        });
        chain.push_back(asyncActionRunner);
        store = std::make_unique<Store>(
            AppState::initial(),
            [this](const AppStatePtr &state, const Action &action) {
                reduced.push_back(std::string(action.name()));
                return resizeReducer(state, action);
            },
            std::move(chain), servicesWith(clock, errors.handler()));
    }

    double width() const { return store->state()->windowState->size.width(); }

    FakeClock clock;
    RecordedErrors errors;
    std::vector<std::string> seen;
    std::vector<std::string> reduced;
    // Declared last so that it is destroyed first: its middleware and reducer write to the members
    // above, and actions still waiting have timers on the clock.
    std::unique_ptr<Store> store;
};

TEST_F(AsyncTest, AsyncActionRunsWithTheStoreAndNeverReachesTheReducer)
{
    store->dispatch(asyncAction("resizeTwice", [](Store &s) -> Task<void> {
        s.dispatch(AsyncResize{1});
        s.dispatch(AsyncResize{2});
        co_return;
    }));
    // The coroutine ran inside dispatch(), as it has nothing to wait for. Its own dispatches went
    // through the whole chain from the start, which is why both resizes were seen as well.
    EXPECT_EQ(seen, (std::vector<std::string>{"AsyncAction", "Resize", "Resize"}));
    EXPECT_EQ(reduced, (std::vector<std::string>{"Resize", "Resize"}));
    EXPECT_EQ(width(), 2);
}

TEST_F(AsyncTest, DelaysWaitOnTheClockAndTheStateIsReadAfreshAfterEachWait)
{
    std::vector<double> widthsRead;
    store->dispatch(asyncAction("waits", [&](Store &s) -> Task<void> {
        co_await delay(s.clock(), 2s);
        widthsRead.push_back(s.state()->windowState->size.width());
        s.dispatch(AsyncResize{10});
        co_await delay(s.clock(), 3s);
        widthsRead.push_back(s.state()->windowState->size.width());
        s.dispatch(AsyncResize{20});
    }));
    store->dispatch(AsyncResize{5}); // reduced while the action waits

    // The first wait ends at 2 s: at 1999 ms the width is still the 5 set from outside, and 1 ms
    // later the action reads that 5 and sets 10. The second wait starts only then, so it ends at 2
    // + 3 = 5 s, where 10 is read and 20 is set.
    clock.advance(1999ms);
    EXPECT_EQ(width(), 5);
    clock.advance(1ms);
    EXPECT_EQ(width(), 10);
    clock.advance(2999ms);
    EXPECT_EQ(width(), 10);
    clock.advance(1ms);
    EXPECT_EQ(width(), 20);
    EXPECT_EQ(widthsRead, (std::vector<double>{5, 10}));
    EXPECT_EQ(clock.activeTimerCount(), 0u);
    EXPECT_EQ(store->tasks().pendingCount(), 0u);
}

TEST_F(AsyncTest, OneAdvanceRunsAChainOfWaitsThatFallDueWithinIt)
{
    int steps = 0;
    store->dispatch(asyncAction("chain", [&](Store &s) -> Task<void> {
        for (int i = 0; i < 3; ++i) {
            co_await delay(s.clock(), 600s);
            ++steps;
        }
    }));
    // Each wait begins when the one before it ends, so they fall due at 600, 1200 and 1800 s. The
    // clock has to stop at each of these times on its way: if it jumped straight to 1800, the
    // second wait would end at 2400 and only one step would have run.
    clock.advance(1800s);
    EXPECT_EQ(steps, 3);
}

TEST_F(AsyncTest, ErrorsEscapingAnAsyncActionAreReportedWithItsName)
{
    store->dispatch(asyncAction("saveShowfile", [](Store &s) -> Task<void> {
        co_await delay(s.clock(), 2s);
        throw std::runtime_error("disk full");
    }));
    store->dispatch(asyncAction("failsAtOnce", [](Store &) -> Task<void> {
        throw std::logic_error("bad state");
        // Not reached, but without a co_return the lambda would be an ordinary function and the
        // error would leave the call itself instead of being kept in the task.
        co_return;
    }));
    // This one is an ordinary function on purpose: it throws before there is any task, and the
    // runner has to report that error in the same way.
    store->dispatch(AsyncAction{
        "notACoroutine", [](Store &) -> Task<void> { throw std::invalid_argument("no task"); }});
    // The action dispatched first is still in its two-second wait, so the two that fail at once
    // are reported before it.
    ASSERT_EQ(errors.entries.size(), 2u);
    EXPECT_EQ(errors.entries[0],
              std::make_pair(std::string("failsAtOnce"), std::string("bad state")));
    EXPECT_EQ(errors.entries[1],
              std::make_pair(std::string("notACoroutine"), std::string("no task")));

    clock.advance(2s);
    ASSERT_EQ(errors.entries.size(), 3u);
    EXPECT_EQ(errors.entries[2],
              std::make_pair(std::string("saveShowfile"), std::string("disk full")));

    store->dispatch(AsyncResize{3}); // the store goes on
    EXPECT_EQ(width(), 3);
}

TEST_F(AsyncTest, ErrorHandlerThatThrowsDoesNotTakeTheProgramDown)
{
    // There is nobody left to tell when the handler itself fails, so its error must end in the
    // runner and dispatch() must return as usual.
    store->setAsyncErrorHandler(
        [](std::string_view, std::exception_ptr) { throw std::runtime_error("handler broke"); });
    EXPECT_NO_THROW(store->dispatch(asyncAction("fails", [](Store &) -> Task<void> {
        throw std::runtime_error("boom");
        co_return;
    })));
}

TEST_F(AsyncTest, AwaitingAnotherAsyncActionThroughTheStore)
{
    auto fetch = [](Store &s) -> Task<int> {
        co_await delay(s.clock(), 1s);
        co_return 7;
    };
    std::string caught;
    store->dispatch(asyncAction("outer", [&](Store &s) -> Task<void> {
        // The awaited action is dispatched under its own name and goes through the middleware, yet
        // its result comes back here as with a direct co_await.
        const int value = co_await dispatchAndAwait(s, "fetch", fetch);
        s.dispatch(AsyncResize{double(value)});
        try {
            co_await dispatchAndAwait<void>(s, "broken", [](Store &inner) -> Task<void> {
                co_await delay(inner.clock(), 1s);
                throw std::runtime_error("unreachable device");
            });
        } catch (const std::runtime_error &e) {
            caught = e.what();
        }
    }));
    // The outer action and "fetch". The broken one is not dispatched before the first second has
    // passed.
    EXPECT_EQ(seen, (std::vector<std::string>{"AsyncAction", "AsyncAction"}));
    clock.advance(1s);
    EXPECT_EQ(width(), 7);
    clock.advance(1s);
    EXPECT_EQ(caught, "unreachable device");
    EXPECT_TRUE(errors.entries.empty()) << "the awaiting action handled it";
}

TEST_F(AsyncTest, AwaitedFutureResumesOnTheUiThreadWithItsResult)
{
    QThread *workerThread = nullptr;
    QThread *resumedOn = nullptr;
    bool done = false;
    store->dispatch(asyncAction("compress", [&](Store &s) -> Task<void> {
        auto work = [&] {
            workerThread = QThread::currentThread();
            return 42;
        };
        // The action is suspended here while the work runs on a pool thread. The worker writes
        // workerThread before it returns its result, and the test reads it only once done is set,
        // so the two threads do not touch it at the same time.
        const int value = co_await awaited(QtConcurrent::run(work));
        resumedOn = QThread::currentThread();
        s.dispatch(AsyncResize{double(value)});
        done = true;
    }));
    // The fake clock plays no part in this: the result arrives through the event loop of the UI
    // thread, which has to run for the action to go on.
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(width(), 42);
    EXPECT_NE(workerThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(resumedOn, QCoreApplication::instance()->thread());
}

// A type of its own, so that catching it proves the error crossed the threads unchanged and not
// merely as some std::runtime_error.
struct StorageFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

TEST_F(AsyncTest, AwaitedFutureRethrowsTheWorkersOwnError)
{
    std::string caught;
    bool done = false;
    store->dispatch(asyncAction("write", [&](Store &) -> Task<void> {
        try {
            co_await awaited(
                QtConcurrent::run([]() -> void { throw StorageFailure("staging is gone"); }));
        } catch (const StorageFailure &e) {
            caught = e.what();
        }
        done = true;
    }));
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(caught, "staging is gone");
}

TEST_F(AsyncTest, ReadyAndCancelledFutures)
{
    std::vector<std::string> outcomes;
    QPromise<int> promise;
    QFuture<int> cancelled = promise.future();
    // Started and left unfinished, so the second await below really has to wait.
    promise.start();
    store->dispatch(asyncAction("futures", [&](Store &) -> Task<void> {
        outcomes.push_back(std::to_string(co_await awaited(QtFuture::makeReadyFuture(5))));
        try {
            co_await awaited(cancelled);
        } catch (const FutureCancelledError &) {
            outcomes.push_back("cancelled");
        }
    }));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"5"})) << "a ready future does not wait";
    // Cancelling only marks the future. It is finish() that ends it, and the waiting action is
    // told then.
    cancelled.cancel();
    promise.finish();
    ASSERT_TRUE(waitUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes[1], "cancelled");
}

TEST(AsyncActionLifetime, DestroyingTheStoreDestroysWaitingActionsAndStopsTheirTimers)
{
    // Lives outside the store's scope, so the timers can still be counted and the time moved on
    // when the store is gone.
    FakeClock clock;
    auto guard = std::make_shared<int>(0);
    // After the move below, the action's capture is the only owner of the value, so this expires
    // just when the waiting action is destroyed.
    std::weak_ptr<int> watch = guard;
    bool resumed = false;
    {
        Store store(AppState::initial(), resizeReducer, {asyncActionRunner}, servicesWith(clock));
        store.dispatch(
            asyncAction("waitsLong", [guard = std::move(guard), &resumed](Store &s) -> Task<void> {
                co_await delay(s.clock(), 600s);
                resumed = true;
            }));
        EXPECT_EQ(store.tasks().pendingCount(), 1u);
        EXPECT_EQ(clock.activeTimerCount(), 1u);
    }
    EXPECT_TRUE(watch.expired()) << "the waiting frame was destroyed";
    EXPECT_EQ(clock.activeTimerCount(), 0u);
    // The wait would have ended here. A timer left behind would now resume a coroutine frame that
    // no longer exists.
    clock.advance(600s);
    EXPECT_FALSE(resumed);
}

// Counts the live copies of a value captured by an asynchronous action: a copy destroyed twice
// takes the count below zero.
struct LiveCount
{
    explicit LiveCount(int &count) : m_count(&count) { ++*m_count; }
    // Declaring the copy constructor leaves the type without a move constructor, so a move copies
    // as well and each object that comes to exist is counted once.
    LiveCount(const LiveCount &other) : m_count(other.m_count) { ++*m_count; }
    LiveCount &operator=(const LiveCount &) = delete;
    ~LiveCount() { --*m_count; }
    int *m_count;
};

// The value is copied into the coroutine frame, but the store is held by reference and has to
// outlive the five-second wait.
Task<int> waitThenAnswer(Store &store, int value)
{
    co_await delay(store.clock(), 5s);
    co_return value;
}

TEST(AsyncActionLifetime, CapturesLiveUntilTheActionEndsAndDieOnceWhetherItEndsOrIsDestroyed)
{
    for (const bool runToEnd : {true, false}) {
        SCOPED_TRACE(runToEnd ? "runs to its end" : "destroyed while waiting");
        FakeClock clock;
        int live = 0;
        int answered = 0;
        {
            Store store(AppState::initial(), resizeReducer, {asyncActionRunner},
                        servicesWith(clock));
            {
                // The test's own copy ends with this inner scope, so whatever is still counted
                // after it belongs to the actions.
                const LiveCount counted(live);
                // A result to drop, an awaited action through the store and a nested task.
                store.dispatch(asyncAction("outer", [counted, &answered](Store &s) -> Task<int> {
                    // Named before the co_await (see dispatchAndAwait).
                    auto inner = [counted](Store &t) { return waitThenAnswer(t, 40); };
                    const int value = co_await dispatchAndAwait(s, "inner", inner);
                    // The second wait starts only after the first has given 40, so 40 + 2 = 42 is
                    // there after 5 + 5 = 10 s, which is how far the clock is moved below.
                    answered = value + co_await waitThenAnswer(s, 2);
                    co_return answered;
                }));
            }
            EXPECT_GT(live, 0) << "the waiting actions keep their captures";
            // Two tasks: the outer action and the inner one it awaits through the store.
            EXPECT_EQ(store.tasks().pendingCount(), 2u);
            if (runToEnd) {
                clock.advance(10s);
                EXPECT_EQ(answered, 42);
                EXPECT_EQ(store.tasks().pendingCount(), 0u);
                EXPECT_EQ(live, 0);
            }
        }
        EXPECT_EQ(live, 0);
        EXPECT_EQ(clock.activeTimerCount(), 0u);
        clock.advance(10s);
        // With the store destroyed in mid-wait, ten more seconds change nothing and the answer
        // stays 0.
        EXPECT_EQ(answered, runToEnd ? 42 : 0);
    }
}

} // namespace
} // namespace tavrel
