#pragma once

#include "app/store/app_state.h"
#include "app/store/store.h"
#include "support/fake_clock.h"

#include <QCoreApplication>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrel::testing {

// Runs the posted events, so the store's change notifications arrive.
inline void deliverPostedEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The services of a store under test: the fake clock stands in for time. An action that needs
// storage, media or the image compressor gets the real ones, added by its test.
inline AppStoreServices servicesWith(Clock &clock, AsyncErrorHandler onAsyncError = {})
{
    AppStoreServices services;
    services.clock = &clock;
    services.onAsyncError = std::move(onAsyncError);
    return services;
}

// Errors that escaped asynchronous actions, as the store reported them.
struct RecordedErrors
{
    std::vector<std::pair<std::string, std::string>> entries; // action name, error text

    AsyncErrorHandler handler()
    {
        return [this](std::string_view name, std::exception_ptr error) {
            entries.emplace_back(std::string(name), describeException(error));
        };
    }
};

} // namespace tavrel::testing
