/*
 * Drives a store through dispatches and checks the path of an action: through the middleware in
 * list order, into the reducer, back out through the middleware, and later to the listeners. The
 * reducer and the recorder middleware write to one log in the fixture, so the order of steps can
 * be compared as a single list. Notifications wait for the event loop, so tests about listeners
 * must deliver posted events before they count calls.
 */
#include "app/store/store.h"

#include "app/store/app_state.h"
#include "core/models/copy_with.h"
#include "store_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrel {
namespace {

using testing::deliverPostedEvents;
using testing::FakeClock;
using testing::servicesWith;

struct Resize
{
    static constexpr std::string_view kName = "Resize";
    double width = 0;
};

struct StorePing
{
    static constexpr std::string_view kName = "Ping";
};

struct SilentAction
{
    static constexpr std::string_view kName = "Silent";
};

struct Explode
{
    static constexpr std::string_view kName = "Explode";
};

// A root reducer with one real rule, so tests can see which actions were reduced.
struct TestReducer
{
    // Points at the fixture's log, which therefore has to outlive the store holding this reducer.
    std::vector<std::string> *log;

    AppStatePtr operator()(const AppStatePtr &state, const Action &action) const
    {
        // Written before the throw below, so even an Explode that gets this far leaves an entry.
        log->push_back("reduce " + std::string(action.name()));
        if (action.is<Explode>())
            throw std::runtime_error("bad tree");
        if (const auto *resize = action.as<Resize>()) {
            // The window state is replaced through its own copyWith, so a state pointer taken
            // before the dispatch keeps its old width.
            return copyWith(state, [&](AppState &s) {
                s.windowState = copyWith(
                    s.windowState, [&](WindowState &w) { w.size = QSizeF(resize->width, 1); });
            });
        }
        // Returning the same pointer still counts as reducing: SilentAction ends here and its
        // listeners are notified.
        return state;
    }
};

Middleware recorder(std::vector<std::string> &log, std::string name)
{
    // The log is captured by reference and the name by value, since the name is gone once recorder
    // returns. If next throws, the "after" entry is not written.
    return [&log, name](Store &, const Action &action, const Next &next) {
        log.push_back(name + " before " + std::string(action.name()));
        next(action);
        log.push_back(name + " after " + std::string(action.name()));
    };
}

class StoreTest : public ::testing::Test
{
protected:
    std::unique_ptr<Store> makeStore(std::vector<Middleware> middleware)
    {
        return std::make_unique<Store>(AppState::initial(), TestReducer{&log},
                                       std::move(middleware), servicesWith(clock));
    }

    double width(const Store &store) const { return store.state()->windowState->size.width(); }

    // Stores made in a test body hold pointers to the clock and the log; as fixture members, both
    // outlive them.
    FakeClock clock;
    std::vector<std::string> log;
};

TEST_F(StoreTest, ActionPassesTheMiddlewareInOrderThenTheReducerAndBackUp)
{
    auto store = makeStore({recorder(log, "A"), recorder(log, "B"), recorder(log, "C")});
    store->dispatch(Resize{3});
    const std::vector<std::string> expected = {
        "A before Resize", "B before Resize", "C before Resize", "reduce Resize",
        "C after Resize",  "B after Resize",  "A after Resize",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(width(*store), 3);
}

TEST_F(StoreTest, NestedDispatchRunsTheWholeChainToItsEndFirst)
{
    std::vector<double> widthSeenAfter;
    auto nesting = [&](Store &store, const Action &action, const Next &next) {
        // Reacting only to width 1 keeps the nested Resize{2} from dispatching again without end.
        if (const auto *resize = action.as<Resize>(); resize && resize->width == 1) {
            // Dispatching on the store starts again at A, whereas next would go on to C. That is
            // why "A before Resize" appears twice in a row in the log.
            store.dispatch(Resize{2});
            log.push_back("nested returned");
        }
        next(action);
        widthSeenAfter.push_back(store.state()->windowState->size.width());
    };
    auto store = makeStore({recorder(log, "A"), nesting, recorder(log, "C")});
    store->dispatch(Resize{1});

    const std::vector<std::string> expected = {
        "A before Resize", "A before Resize", "C before Resize", "reduce Resize",
        "C after Resize",  "A after Resize",  "nested returned", "C before Resize",
        "reduce Resize",   "C after Resize",  "A after Resize",
    };
    EXPECT_EQ(log, expected);
    // The nested action is reduced first and records 2; then the outer one goes on, overwrites the
    // width and records 1.
    EXPECT_EQ(widthSeenAfter, (std::vector<double>{2, 1}));
    EXPECT_EQ(width(*store), 1);
}

TEST_F(StoreTest, MiddlewareCanPassAnotherActionOrEndTheWay)
{
    auto rewriting = [](Store &, const Action &action, const Next &next) {
        if (action.is<StorePing>())
            next(Resize{5});
        else if (!action.is<Explode>())
            next(action);
    };
    auto store = makeStore({rewriting});
    store->dispatch(StorePing{});
    store->dispatch(Explode{}); // swallowed: never reaches the throwing reducer
    // The ping arrived as a Resize. Had Explode come through, "reduce Explode" would stand here
    // too.
    EXPECT_EQ(log, (std::vector<std::string>{"reduce Resize"}));
    EXPECT_EQ(width(*store), 5);
}

TEST_F(StoreTest, ListenersHearOfEveryReducedActionAfterTheDispatchReturned)
{
    auto swallowPing = [](Store &, const Action &action, const Next &next) {
        if (!action.is<StorePing>())
            next(action);
    };
    auto store = makeStore({swallowPing});
    std::vector<AppStatePtr> heard;
    Subscription subscription = store->subscribe([&](const AppStatePtr &s) { heard.push_back(s); });

    const AppStatePtr before = store->state();
    store->dispatch(Resize{4});
    const AppStatePtr afterResize = store->state();
    store->dispatch(StorePing{});    // never reduced: no notification
    store->dispatch(SilentAction{}); // reduced without a change: notified all the same
    EXPECT_TRUE(heard.empty()) << "notifications come from the event loop";
    EXPECT_EQ(store->pendingNotificationCount(), 2u);

    deliverPostedEvents();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], afterResize);
    EXPECT_NE(heard[0], before);
    // SilentAction left the state pointer as it was, so both notifications carry the state after
    // Resize{4}.
    EXPECT_EQ(heard[1], store->state());
    EXPECT_EQ(store->pendingNotificationCount(), 0u);
}

TEST_F(StoreTest, ListenersMayDispatchAndUnsubscribeWhileBeingTold)
{
    auto store = makeStore({});
    int firstCalls = 0;
    int secondCalls = 0;
    // Declared ahead of the first subscription because that listener captures it by reference, and
    // filled in afterwards.
    Subscription second;
    Subscription first = store->subscribe([&](const AppStatePtr &) {
        ++firstCalls;
        second.reset(); // the second listener is not told of this change any more
        // Without this condition every notification would dispatch another action.
        if (firstCalls == 1)
            store->dispatch(Resize{9});
    });
    second = store->subscribe([&](const AppStatePtr &) { ++secondCalls; });

    store->dispatch(Resize{1});
    deliverPostedEvents();
    // The Resize{9} dispatched during the first delivery has its own notification, which this
    // second round lets arrive.
    deliverPostedEvents();
    EXPECT_EQ(firstCalls, 2);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(width(*store), 9);
}

TEST_F(StoreTest, SubscriptionEndsWhenResetAndMayOutliveTheStore)
{
    auto store = makeStore({});
    int calls = 0;
    Subscription subscription = store->subscribe([&](const AppStatePtr &) { ++calls; });
    store->dispatch(Resize{1});
    // The notification for Resize{1} is already pending here, so ending the subscription must hold
    // back that one as well.
    subscription.reset();
    deliverPostedEvents();
    EXPECT_EQ(calls, 0);

    Subscription late = store->subscribe([&](const AppStatePtr &) { ++calls; });
    store->dispatch(Resize{2});
    store.reset(); // pending notifications go with the store
    deliverPostedEvents();
    // The store is already destroyed, so the subscription has to cope with having nothing left to
    // unsubscribe from.
    late.reset();
    EXPECT_EQ(calls, 0);
}

TEST_F(StoreTest, ReducerErrorReachesTheDispatcherAndLeavesTheState)
{
    auto store = makeStore({recorder(log, "A")});
    const AppStatePtr before = store->state();
    EXPECT_THROW(store->dispatch(Explode{}), std::runtime_error);
    EXPECT_EQ(store->state(), before);
    // A dispatch that threw must not leave a notification behind for a state that never came
    // about.
    EXPECT_EQ(store->pendingNotificationCount(), 0u);
    // The store goes on working.
    store->dispatch(Resize{6});
    EXPECT_EQ(width(*store), 6);
}

} // namespace
} // namespace tavrel
