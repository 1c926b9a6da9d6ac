#include "app/application.h"

#include "app/app_context.h"
#include "app/main_window.h"
#include "app/startup/activation_manager.h"
#include "app/startup/onboarding_manager.h"
#include "app/startup/single_instance.h"
#include "app/startup_failure.h"
#include "app/store/file/opened_file_actions.h"
#include "app/store/store.h"
#include "app/theme/theme.h"
#include "core/async/background_work.h"
#include "core/logging/logging_manager.h"
#include "core/storage/storage.h"
#include "runner/desktop_activation.h"

#include <QApplication>

#include <exception>
#include <functional>
#include <memory>

namespace tavrel {

namespace {

// The device discovery has a service of its own (none yet); start-up goes on without it.
void initializeDiscovery(const std::function<void()> &initialize)
{
    if (!initialize)
        return;
    try {
        initialize();
    } catch (...) {
        LoggingManager::instance().general().warning(
            "Lumeno Discovery Service failed to initialize.",
            describeException(std::current_exception()));
    }
}

// The update manager is started here by its own work (creation, the just-updated check);
// start-up goes on without it until then.
void startUpdateManager(Store &) {}

QString textOf(std::exception_ptr error)
{
    return QString::fromStdString(describeException(error));
}

QFuture<void> closeLogging()
{
    // Lines logged later wait in the queue; closing is quick and stays on this thread.
    LoggingManager::instance().close();
    return QtFuture::makeReadyFuture();
}

} // namespace

int runApplication(int argc, char **argv)
{
    return runApplication(argc, argv, {});
}

int runApplication(int argc, char **argv,
                   const std::function<void(MainWindow &window)> &onWindowShown)
{
    QApplication application(argc, argv);
    // No application display name: the window title must read exactly "Tavrel Orvant".
    QGuiApplication::setDesktopFileName(QStringLiteral("tavrel-orvant"));

    // Before logging and storage: a second process must not touch the running one's show.
    const QStringList launchArguments =
        normalizedFileArguments(QCoreApplication::arguments().mid(1));
    SingleInstance singleInstance;
    switch (singleInstance.claim(launchArguments)) {
    case SingleInstance::Role::forwarded:
        return 0;
    case SingleInstance::Role::failed:
        reportStartupFailure(singleInstance.failure());
        return 1;
    case SingleInstance::Role::primary:
        break;
    }

    try {
        LoggingManager::initialize();
    } catch (...) {
        reportStartupFailure(QStringLiteral("The log folder could not be created: ") +
                             textOf(std::current_exception()));
        return 1;
    }
    const DesktopActivation activation(launchArguments, &singleInstance);
    try {
        waitForResult(Storage::initialize());
    } catch (...) {
        reportStartupFailure(textOf(std::current_exception()));
        return 1;
    }
    if (!Storage::isInitialized()) {
        reportStartupFailure(QStringLiteral(
            "A folder of its working storage could not be created. Nothing was deleted; see "
            "the log file for the folder and the reason."));
        return 1;
    }
    initializeDiscovery({});
    theme::applyTheme(application);

    std::unique_ptr<AppContext> context;
    try {
        AppContextOptions options;
        options.storage = &Storage::instance();
        options.closeLogging = closeLogging;
        context = std::make_unique<AppContext>(std::move(options));
        context->showHome();
        // The start screen's loading, until it has a screen of its own: files opened while
        // running are offered, the first-run flag and the update manager come up, then the
        // launch file is opened.
        ActivationManager &activationManager = activation.manager();
        context->store().dispatch(setupActivationHandler(activationManager));
        OnboardingManager::initialize();
        startUpdateManager(context->store());
        context->store().dispatch(openLaunchFileIfAny(activationManager));
        if (onWindowShown)
            onWindowShown(context->window());
    } catch (...) {
        reportStartupFailure(textOf(std::current_exception()));
        return 1;
    }
    return QApplication::exec();
}

} // namespace tavrel
