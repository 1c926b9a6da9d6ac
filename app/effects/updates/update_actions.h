#pragma once

#include "app/effects/async/async_action.h"

#include <chrono>
#include <functional>

namespace tavrel {

class Store;
class UpdateManager;

inline constexpr const char *kUpdateServerUnreachableMessage =
    "Unable to contact update server. Please try again later.";
inline constexpr const char *kUpToDateMessage = "You are up to date!";
inline constexpr const char *kUpdateDownloadingMessage =
    "An update is available and downloading. We will let you know when it's ready.";
inline constexpr const char *kUpdateDownloadFailedMessage =
    "The update could not be downloaded. Please try again later.";

// The store's update manager, else the single instance (std::logic_error before it exists).
UpdateManager &updateManagerFor(Store &store);

// After `delay`, asks the update server; a found update is downloaded and then offered, or its
// failed download reported. Only with notifyUser do the checking notice, "up to date" and the
// failed check's notice show.
AsyncAction checkForUpdates(std::chrono::milliseconds delay, bool notifyUser);
// Offers the downloaded update; "Install" starts the installer without waiting for it (its
// failure is logged on "AUTO_UPDATE").
AsyncAction tryUpdate();
// The first start after an update: the notice, then the update folder emptied.
AsyncAction notifyApplicationJustUpdated(std::function<void()> viewChanges = {});

} // namespace tavrel
