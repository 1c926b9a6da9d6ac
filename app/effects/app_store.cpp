/*
 * Builds the store from its initial state, reducer, middleware chain and services, refusing
 * services without a clock and filling in a default handler for errors that escape asynchronous
 * actions.
 */
#include "app/effects/app_store.h"

#include "app/effects/middleware/async_action_runner.h"
#include "app/effects/middleware/autobackup_middleware.h"
#include "app/effects/middleware/reducer_log_middleware.h"
#include "app/effects/middleware/tour_trigger_middleware.h"
#include "core/logging/logging_manager.h"

#include <stdexcept>
#include <string>

namespace tavrel {

namespace {

void logEditorWarning(std::string_view warning)
{
    // A warning that comes before logging is set up is dropped.
    if (LoggingManager::isInitialized())
        LoggingManager::instance().editor().warning(warning);
}

} // namespace

AppStore makeAppStore(AppStoreServices services)
{
    if (!services.clock)
        throw std::invalid_argument("makeAppStore needs a clock");
    // Shared by the middleware chain and the returned AppStore, so both work on the same replay
    // object.
    auto replay = std::make_shared<ReplayMiddleware>(services.onNothingToUndo);
    std::vector<Middleware> middleware{
        tourTriggerMiddleware(),  autobackupMiddleware(),
        replayMiddleware(replay), reducerLogMiddleware(logEditorWarning),
        asyncActionRunner,
    };
    // Has to come before services is moved into the store below.
    if (!services.onAsyncError)
        services.onAsyncError = logAsyncActionError;
    auto store = std::make_unique<Store>(AppState::initial(), appStateReducer,
                                         std::move(middleware), std::move(services));
    return AppStore{std::move(store), std::move(replay)};
}

void logAsyncActionError(std::string_view actionName, std::exception_ptr error)
{
    logSevere("Unhandled error in asynchronous action " + std::string(actionName), error);
}

} // namespace tavrel
