#pragma once

#include "app/store/action.h"
#include "app/store/app_store_services.h"
#include "core/async/task.h"
#include "core/logging/log_fallback.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QObject;

namespace tavrel {

struct AppState;
using AppStatePtr = std::shared_ptr<const AppState>;
class Clock;
class Store;

using Reducer = std::function<AppStatePtr(const AppStatePtr &state, const Action &action)>;

// The rest of the middleware chain after the current middleware, ending in the reducer step.
class Next final
{
public:
    void operator()(const Action &action) const;

private:
    friend class Store;
    Next(Store &store, std::size_t index) : m_store(&store), m_index(index) {}

    Store *m_store;
    std::size_t m_index;
};

// A middleware may act before `next`, pass the same or another action to it, act after it
// returns, or not call it at all, which ends the action's way.
using Middleware = std::function<void(Store &store, const Action &action, const Next &next)>;

// What view models call: dispatches one action (or asynchronous action) on the store.
using Dispatch = std::function<void(const Action &action)>;

using StateListener = std::function<void(const AppStatePtr &state)>;

// Keeps a state listener subscribed until it is destroyed or reset; safe to outlive the store.
class Subscription final
{
public:
    Subscription() = default;
    Subscription(Subscription &&other) noexcept;
    Subscription &operator=(Subscription &&other) noexcept;
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { reset(); }

    void reset();

private:
    friend class Store;
    struct Listeners
    {
        std::uint64_t nextId = 1;
        std::map<std::uint64_t, StateListener> byId;
    };
    Subscription(std::weak_ptr<Listeners> listeners, std::uint64_t id)
        : m_listeners(std::move(listeners)), m_id(id)
    {}

    std::weak_ptr<Listeners> m_listeners;
    std::uint64_t m_id = 0;
};

// The single application store: the current state, the middleware chain and the reducer.
//
// dispatch() runs at once and to its end, also when called from a middleware, an asynchronous
// action or a reducer's caller while another dispatch is running: the nested dispatch starts at the
// top of the chain and finishes before the outer one goes on. Every reduced action replaces the
// state and schedules one change notification carrying the state it produced; notifications are
// delivered from the event loop after the dispatch has returned, in order, without comparing
// states. Everything runs on the UI thread.
class Store final
{
public:
    // services.clock is required; services.onAsyncError becomes the error handler.
    Store(AppStatePtr initial, Reducer reducer, std::vector<Middleware> middleware,
          AppStoreServices services);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    const AppStatePtr &state() const { return m_state; }

    // Exceptions of the reducers reach the caller; the state is then left as it was.
    void dispatch(const Action &action);
    // dispatch bound to this store, for view models.
    Dispatch dispatcher()
    {
        return [this](const Action &action) { dispatch(action); };
    }

    Subscription subscribe(StateListener listener);

    // What asynchronous actions reach the outside through.
    const AppStoreServices &services() const { return m_services; }
    // The clock asynchronous actions wait on.
    Clock &clock() const { return *m_services.clock; }

    // Where asynchronous actions run: those still waiting when the store goes are destroyed.
    TaskScope &tasks() { return m_tasks; }

    // Hands an error that escaped an asynchronous action to the error handler; never throws.
    void reportAsyncError(std::string_view actionName, std::exception_ptr error) noexcept;
    void setAsyncErrorHandler(AsyncErrorHandler onAsyncError);

    // Notifications waiting for the event loop (for tests and diagnostics).
    std::size_t pendingNotificationCount() const { return m_pendingStates.size(); }

private:
    friend class Next;
    void runFrom(std::size_t index, const Action &action);
    void reduce(const Action &action);
    void deliverNotifications();

    AppStatePtr m_state;
    Reducer m_reducer;
    std::vector<Middleware> m_middleware;
    AppStoreServices m_services;
    AsyncErrorHandler m_onAsyncError;
    std::shared_ptr<Subscription::Listeners> m_listeners;
    std::vector<AppStatePtr> m_pendingStates;
    bool m_deliveryPosted = false;
    std::unique_ptr<QObject> m_eventContext;
    // Last, so waiting tasks are destroyed before anything they might touch.
    TaskScope m_tasks;
};

} // namespace tavrel
