/*
 * Carries out the splash screen's choices: each coroutine creates or opens a show, replaces the
 * splash screen with home, and schedules a silent update check. The order matters, since the route
 * and the manifest are set while the splash screen is still up and home then starts from them. The
 * demo also starts the tour after a pause, provided that home is still mounted.
 */
#include "app/effects/splash/splash_actions.h"

#include "app/effects/file/showfile_actions.h"
#include "app/effects/tour/tour_navigation.h"
#include "app/effects/updates/update_actions.h"
#include "app/services/root_navigator.h"
#include "app/store/app_state.h"
#include "app/store/file/file_actions.h"
#include "app/store/nav/nav_actions.h"
#include "app/store/tour/tour_steps.h"
#include "app/updates/update_manager.h"
#include "assets/demo_show_asset.h"
#include "core/async/delay.h"
#include "core/logging/log_fallback.h"

#include <QFile>

#include <chrono>
#include <optional>

namespace tavrel {

namespace {

using namespace std::chrono_literals;

constexpr auto kTourStartDelay = 5s;

void leaveSplash(Store &store)
{
    if (RootNavigator *navigator = store.services().rootNavigator)
        navigator->replaceSplashWithHome();
}

constexpr auto kSilentUpdateCheckDelay = 5s;

// Without an update service (it failed to start) there is nothing to check.
void scheduleSilentUpdateCheck(Store &store)
{
    // One of the two must exist, because the check fetches its manager through updateManagerFor,
    // which throws when there is neither.
    if (store.services().updateManager || UpdateManager::isInitialized())
        store.dispatch(checkForUpdates(kSilentUpdateCheckDelay, false));
}

std::optional<QByteArray> readDemoShow()
{
    // An empty array stands for a failed read and becomes null, so callers have one case to test.
    QByteArray bytes = demoShowBytes();
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

Task<void> newShow(Store &store)
{
    co_await createShowfile(store);
    leaveSplash(store);
    scheduleSilentUpdateCheck(store);
}

Task<void> openShow(Store &store)
{
    OpenShowfileSource fromPanel;
    const bool opened = co_await openShowfileFrom(store, std::move(fromPanel));
    // A cancelled or refused file keeps the splash screen, yet the update check is scheduled
    // either way.
    if (opened)
        leaveSplash(store);
    scheduleSilentUpdateCheck(store);
}

Task<void> demoShow(Store &store)
{
    std::optional<QByteArray> bytes = readDemoShow();
    if (!bytes) {
        // Ends with the splash screen still up, and without an update check.
        logWarning("The demonstration show could not be read.", kDemoShowAsset);
        co_return;
    }
    OpenShowfileSource source;
    // Marked as the demo, so the device screen can offer its upload.
    source.isDemoShow = true;
    source.sourceByteData = std::move(bytes);
    const bool opened = co_await openShowfileFrom(store, std::move(source));
    if (!opened)
        co_return;
    // Copied after the opening, so that it is the opened show's manifest and only its file name is
    // replaced.
    ManifestModel manifest = store.state()->fileState->manifest;
    manifest.fileName = kDemoShowName;
    store.dispatch(UpdateCurrentManifest{std::move(manifest)});
    store.dispatch(ChangePrimaryRoute{PrimaryRoute::fileManager});
    leaveSplash(store);
    // The wait begins once home has replaced the splash screen. The user may leave home during it,
    // hence the test that follows.
    co_await delay(*store.services().clock, kTourStartDelay);
    // Only over the home page: the tour's marks are placed on it.
    const RootNavigator *navigator = store.services().rootNavigator;
    if (navigator && navigator->isHomeMounted())
        store.dispatch(goToTourStep(tourWindowSize(store), kFirstTourStep));
    // Scheduled after the tour's pause, and the check has a delay of its own: 5 s + 5 s puts it
    // about 10 s after the splash screen was left.
    scheduleSilentUpdateCheck(store);
}

Task<void> lumenosScreen(Store &store)
{
    co_await createShowfile(store);
    // Dispatched before leaveSplash, so home opens on this route rather than switching to it
    // afterwards.
    store.dispatch(ChangePrimaryRoute{PrimaryRoute::lumenos});
    leaveSplash(store);
    scheduleSilentUpdateCheck(store);
}

} // namespace

AsyncAction newShowFromSplash()
{
    return AsyncAction{"newShowFromSplash", newShow};
}

AsyncAction openShowFromSplash()
{
    return AsyncAction{"openShowFromSplash", openShow};
}

AsyncAction loadDemoShowFromSplash()
{
    return AsyncAction{"loadDemoShowFromSplash", demoShow};
}

AsyncAction goToLumenosScreenFromSplash()
{
    return AsyncAction{"goToLumenosScreenFromSplash", lumenosScreen};
}

} // namespace tavrel
