#pragma once

#include "app/effects/middleware/replay_middleware.h"
#include "app/store/app_state.h"
#include "app/store/app_store_services.h"
#include "app/store/store.h"

#include <functional>
#include <memory>

namespace tavrel {

struct AppStore
{
    std::unique_ptr<Store> store;
    std::shared_ptr<ReplayMiddleware> replay;
};

// The application's single store: AppState::initial(), appStateReducer and the middleware in
// their fixed order: tour trigger, automatic backup, replay (undo and redo), asynchronous-action
// runner. The program builds it once and keeps it for its whole life.
// The store keeps the services for its asynchronous actions.
AppStore makeAppStore(AppStoreServices services);

// Logs an error that escaped an asynchronous action: on the "GENERAL" logger at SEVERE when
// logging runs, else on the Qt message log.
void logAsyncActionError(std::string_view actionName, std::exception_ptr error);

} // namespace tavrel
