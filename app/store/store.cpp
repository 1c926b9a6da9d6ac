/*
 * Holds the app state, passes each dispatched action through the middleware chain to the reducer,
 * and tells listeners about the results. The state is replaced at once, while listeners hear of it
 * later: reduced states queue up and a single posted call delivers them in order from the event
 * loop. Dispatching belongs to the thread that built the store.
 */
#include "app/store/store.h"

#include <QDebug>
#include <QObject>
#include <QThread>

#include <stdexcept>
#include <utility>

namespace tavrel {

void Next::operator()(const Action &action) const
{
    m_store->runFrom(m_index, action);
}

Subscription::Subscription(Subscription &&other) noexcept
    : m_listeners(std::move(other.m_listeners)), m_id(std::exchange(other.m_id, 0))
{}

Subscription &Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        reset();
        m_listeners = std::move(other.m_listeners);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

// The listener table is held weakly, so a subscription may outlive the store. After a move or a
// reset the pointer is empty and a further call does nothing.
void Subscription::reset()
{
    if (auto listeners = m_listeners.lock())
        listeners->byId.erase(m_id);
    m_listeners.reset();
    m_id = 0;
}

// m_onAsyncError copies from the member m_services, since the parameter has been moved from by
// then; m_services must therefore be declared before it.
Store::Store(AppStatePtr initial, Reducer reducer, std::vector<Middleware> middleware,
             AppStoreServices services)
    : m_state(std::move(initial)), m_reducer(std::move(reducer)),
      m_middleware(std::move(middleware)), m_services(std::move(services)),
      m_onAsyncError(m_services.onAsyncError),
      m_listeners(std::make_shared<Subscription::Listeners>()),
      m_eventContext(std::make_unique<QObject>())
{
    if (!m_services.clock)
        throw std::invalid_argument("The store needs a clock");
}

Store::~Store() = default;

void Store::dispatch(const Action &action)
{
    Q_ASSERT_X(QThread::currentThread() == m_eventContext->thread(), "Store::dispatch",
               "the store is used from the UI thread only");
    runFrom(0, action);
}

void Store::runFrom(std::size_t index, const Action &action)
{
    // With two middlewares, indexes 0 and 1 run them and 2 reaches the reducer. A middleware that
    // never calls its Next stops the action there.
    if (index < m_middleware.size())
        m_middleware[index](*this, action, Next(*this, index + 1));
    else
        reduce(action);
}

void Store::reduce(const Action &action)
{
    // If the reducer throws, m_state is still the old state and nothing has been queued.
    AppStatePtr next = m_reducer(m_state, action);
    m_state = std::move(next);
    m_pendingStates.push_back(m_state);
    if (!m_deliveryPosted) {
        m_deliveryPosted = true;
        // Using m_eventContext as context drops a pending call when the store is destroyed, so the
        // captured this is not used afterwards.
        QMetaObject::invokeMethod(
            m_eventContext.get(), [this] { deliverNotifications(); }, Qt::QueuedConnection);
    }
}

void Store::deliverNotifications()
{
    // Cleared before any listener runs, so a dispatch from a listener posts a new delivery.
    m_deliveryPosted = false;
    std::vector<AppStatePtr> states = std::exchange(m_pendingStates, {});
    // The listeners may subscribe, unsubscribe (themselves too) and dispatch while being told.
    auto listeners = m_listeners;
    for (const AppStatePtr &state : states) {
        // Ids are collected afresh for each state: a listener added during one state first hears
        // the next, and one removed meanwhile is skipped by the lookup below.
        std::vector<std::uint64_t> ids;
        ids.reserve(listeners->byId.size());
        for (const auto &entry : listeners->byId)
            ids.push_back(entry.first);
        for (std::uint64_t id : ids) {
            const auto it = listeners->byId.find(id);
            if (it == listeners->byId.end())
                continue;
            // Called through a copy, because a listener that unsubscribes itself erases the stored
            // function while it runs.
            StateListener listener = it->second;
            try {
                listener(state);
            } catch (...) {
                reportAsyncError("state listener", std::current_exception());
            }
        }
    }
}

Subscription Store::subscribe(StateListener listener)
{
    const std::uint64_t id = m_listeners->nextId++;
    m_listeners->byId.emplace(id, std::move(listener));
    return Subscription(m_listeners, id);
}

void Store::setAsyncErrorHandler(AsyncErrorHandler onAsyncError)
{
    m_onAsyncError = std::move(onAsyncError);
}

void Store::reportAsyncError(std::string_view actionName, std::exception_ptr error) noexcept
{
    // An exception leaving this noexcept function would end the program, so both the handler and
    // the fallback log are guarded.
    try {
        if (m_onAsyncError) {
            m_onAsyncError(actionName, error);
            return;
        }
    } catch (...) {
        // Falls through to the plain log below, so the error is not lost.
    }
    try {
        qCritical().noquote() << "Unhandled error in"
                              << QString::fromUtf8(actionName.data(), qsizetype(actionName.size()))
                              << ":" << QString::fromStdString(describeException(error));
    } catch (...) {
    }
}

} // namespace tavrel
