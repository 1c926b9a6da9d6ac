/*
 * Drives an update from the check through the download to the start of the installer, reporting
 * through notices on the way. The check hands over to tryUpdate by dispatching it, so the offer
 * runs as an action of its own and the check does not wait for the user. Silent checks hide
 * routine outcomes, but an update that was found is announced in any case.
 */
#include "app/effects/updates/update_actions.h"

#include "app/effects/updates/update_notices.h"
#include "app/services/notices.h"
#include "app/store/store.h"
#include "app/updates/update_manager.h"
#include "core/async/delay.h"
#include "core/logging/log_fallback.h"
#include "core/logging/logging_manager.h"

#include <exception>
#include <utility>

namespace tavrel {

namespace {

const Logger &updateLog()
{
    return LoggingManager::instance().autoUpdate();
}

// Being noexcept, it must let nothing escape, or the program would terminate. If the update log or
// the description throws, the error goes to the fallback log instead.
void logInstallerFailure(std::exception_ptr error) noexcept
{
    try {
        updateLog().severe("The update installer was not started.", describeException(error));
    } catch (...) {
        logSevere("The update installer was not started.", error);
    }
}

Task<void> runTryUpdate(Store &store)
{
    // False covers a notice that ran out as well as a dismissed one; the downloaded update is then
    // left alone.
    const bool install = co_await showUpdateReadySnackbar(store);
    if (!install)
        co_return;
    // Nobody waits for the installer: its failure ends here, in the log.
    updateManagerFor(store).executeUpdate().start(logInstallerFailure, &store.tasks());
}

Task<void> runUpdateCheck(Store &store, std::chrono::milliseconds wait, bool notifyUser)
{
    // A zero or negative wait skips the delay, and the clock is then not needed.
    if (wait > std::chrono::milliseconds::zero())
        co_await delay(*store.services().clock, wait);
    if (notifyUser)
        showCheckingForUpdatesSnackBar(store);
    // Fetched after the delay, so a missing manager shows up only here. The reference is used
    // again after the check and must stay valid until the download ends.
    UpdateManager &manager = updateManagerFor(store);
    const UpdateCheckResult result = co_await manager.checkForUpdates();
    switch (result.status) {
    case UpdateStatus::unknown:
        updateLog().info("UpdateStatus.unknown returned from UpdateManager().checkForUpdate()");
        if (notifyUser)
            showErrorSnackbar(store.services().notices, kUpdateServerUnreachableMessage);
        break;
    case UpdateStatus::upToDate:
        if (notifyUser)
            showSuccessSnackbar(store.services().notices, kUpToDateMessage);
        break;
    case UpdateStatus::readyToInstall:
        store.dispatch(tryUpdate());
        break;
    case UpdateStatus::readyToDownload: {
        // Shown without regard to notifyUser, so a silent check speaks up from here on, its
        // download failure included.
        showSuccessSnackbar(store.services().notices, kUpdateDownloadingMessage);
        // Three outcomes: success offers the update, a failure is reported, and a download that
        // was already running is passed over in silence.
        const DownloadResult download = co_await manager.downloadUpdate();
        if (download.success)
            store.dispatch(tryUpdate());
        // The user was told a download is on its way; the one already running reports itself.
        else if (!download.alreadyRunning)
            showErrorSnackbar(store.services().notices, kUpdateDownloadFailedMessage);
        break;
    }
    }
}

Task<void> runJustUpdatedNotice(Store &store, std::function<void()> viewChanges)
{
    // The notice goes first, so it neither waits for the cleanup nor is lost if the cleanup fails.
    showUpdateSuccessSnackBar(store, std::move(viewChanges));
    co_await updateManagerFor(store).cleanupFiles();
}

} // namespace

UpdateManager &updateManagerFor(Store &store)
{
    if (UpdateManager *manager = store.services().updateManager)
        return *manager;
    return UpdateManager::instance();
}

AsyncAction checkForUpdates(std::chrono::milliseconds wait, bool notifyUser)
{
    return AsyncAction{"checkForUpdates", [wait, notifyUser](Store &store) {
                           return runUpdateCheck(store, wait, notifyUser);
                       }};
}

AsyncAction tryUpdate()
{
    return AsyncAction{"tryUpdate", [](Store &store) { return runTryUpdate(store); }};
}

AsyncAction notifyApplicationJustUpdated(std::function<void()> viewChanges)
{
    return AsyncAction{"notifyApplicationJustUpdated",
                       [viewChanges = std::move(viewChanges)](Store &store) {
                           // Passes a copy, since the captured function is const here; the action
                           // keeps its own.
                           return runJustUpdatedNotice(store, viewChanges);
                       }};
}

} // namespace tavrel
