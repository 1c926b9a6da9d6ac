#include "app/containers/splash_screen_container.h"

#include "app/effects/backup/auto_backup.h"
#include "app/effects/file/showfile_actions.h"
#include "app/effects/splash/splash_actions.h"
#include "app/screens/splash/splash_screen.h"
#include "app/services/root_navigator.h"
#include "app/services/shell_dialogs.h"
#include "app/store/app_state.h"
#include "core/async/delay.h"
#include "core/async/future_awaiter.h"
#include "core/logging/log_fallback.h"
#include "core/rendering/rendering_warm_up.h"
#include "core/storage/storage.h"

#include <QCoreApplication>
#include <QPixmapCache>
#include <QVBoxLayout>

#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>

namespace tavrel {

namespace {

// The view may go while the steps wait; each step after a wait checks it.
Task<void> loadSteps(Store &store, std::shared_ptr<SplashStartup> startup,
                     QPointer<SplashScreen> screen)
{
    if (startup->didJustUpdate) {
        QFuture<bool> checking = startup->didJustUpdate();
        const bool justUpdated = co_await awaited(std::move(checking));
        if (justUpdated && startup->onJustUpdated)
            startup->onJustUpdated(store);
    }

    const AppStoreServices &services = store.services();
    if (services.autoBackup && services.storage && services.autoBackup->getUnsavedChangesStatus()) {
        QFuture<std::optional<ManifestModel>> reading = services.storage->getBackupFileManifest();
        const std::optional<ManifestModel> backup = co_await awaited(std::move(reading));
        if (backup && screen)
            screen->showUnsavedShow(*backup);
    }

    QPixmapCache::setCacheLimit(int(SplashScreenContainer::kImageCacheBytes / 1024));
    if (startup->setupActivationHandler)
        startup->setupActivationHandler(store);

    co_await delay(*services.clock,
                   std::chrono::milliseconds(SplashScreenContainer::kAgreementDelayMilliseconds));
    bool onboarded = true;
    if (startup->isOnboarded) {
        QFuture<bool> checking = startup->isOnboarded();
        onboarded = co_await awaited(std::move(checking));
    }
    if (!onboarded) {
        std::optional<bool> agreed;
        if (services.shellDialogs) {
            QFuture<std::optional<bool>> asking = services.shellDialogs->showOnboardingDialog();
            agreed = co_await awaited(std::move(asking));
        }
        if (agreed != true) {
            if (startup->quit)
                startup->quit();
            co_return;
        }
        if (startup->setOnboardedFlag) {
            QFuture<void> writing = startup->setOnboardedFlag();
            co_await awaited(std::move(writing));
        }
    }

    QString launchFile;
    if (startup->activationFilePath) {
        QFuture<QString> asking = startup->activationFilePath();
        launchFile = co_await awaited(std::move(asking));
    }
    if (!launchFile.isEmpty() && startup->openStartupFile)
        startup->openStartupFile(store, launchFile.toStdString());
    else if (screen)
        screen->setReady();
}

// A step that fails leaves the reason on the screen and a way out, never an endless spinner.
Task<void> loadApp(Store &store, std::shared_ptr<SplashStartup> startup,
                   QPointer<SplashScreen> screen)
{
    std::exception_ptr failure;
    try {
        Task<void> loading = loadSteps(store, startup, screen);
        co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    const std::string reason = describeException(failure);
    logSevere("The start-up failed.", failure);
    if (screen)
        screen->showLoadFailure(QString::fromStdString(reason), startup->quit);
}

SplashScreenViewModel buildViewModel(Store &store)
{
    SplashScreenViewModel viewModel;
    viewModel.onNewShow = [&store] { store.dispatch(newShowFromSplash()); };
    viewModel.onOpenShow = [&store] { store.dispatch(openShowFromSplash()); };
    viewModel.onOpenDemoShow = [&store] { store.dispatch(loadDemoShowFromSplash()); };
    viewModel.onManageLumenos = [&store] { store.dispatch(goToLumenosScreenFromSplash()); };
    viewModel.onRecoverShow = [&store](const std::string &fileName) {
        store.dispatch(recoverShowfile(fileName, [&store] {
            if (RootNavigator *navigator = store.services().rootNavigator)
                navigator->replaceSplashWithHome();
        }));
    };
    return viewModel;
}

} // namespace

SplashScreenContainer::SplashScreenContainer(Store &store, SplashStartup startup, QWidget *parent)
    : QWidget(parent), m_store(store),
      m_screen(new SplashScreen(buildViewModel(store), &QDateTime::currentDateTime, this))
{
    setObjectName(QStringLiteral("splashContainer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screen);
    if (!startup.quit)
        startup.quit = [] { QCoreApplication::exit(0); };
    // The first slide the editor draws would register the fonts and load the font lookups on
    // the UI thread; the splash's pause leaves time to do that beside it. Not before the first
    // frame: each font it registers makes the font database start over, which the first frame's
    // text then waits for.
    connect(m_screen, &SplashScreen::firstFrameShown, this,
            [this] { m_warmUp = warmUpSlideRendering(); });
    auto steps = std::make_shared<SplashStartup>(std::move(startup));
    QPointer<SplashScreen> screen(m_screen);
    store.dispatch(AsyncAction{
        "loadApp", [steps, screen](Store &running) { return loadApp(running, steps, screen); }});
}

// The warm-up uses the font database, which ends with the application: a window closed during
// the splash must not leave it running past that.
SplashScreenContainer::~SplashScreenContainer()
{
    m_warmUp.waitForFinished();
}

} // namespace tavrel
