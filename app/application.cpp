#include "app/application.h"

#include "app/app_context.h"
#include "app/lumeno/lumeno_discovery.h"
#include "app/main_window.h"
#include "app/startup_failure.h"
#include "app/theme/theme.h"
#include "app/updates/update_manager.h"
#include "core/async/background_work.h"
#include "core/logging/logging_manager.h"
#include "core/storage/storage.h"

#include <QApplication>

#include <exception>
#include <functional>
#include <memory>

namespace tavrel {

namespace {

// Opened files and the single instance come with the activation service; nothing to do yet.
void initializeActivation(int, char **) {}

// Start-up goes on without the device discovery when it fails.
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

    try {
        LoggingManager::initialize();
    } catch (...) {
        reportStartupFailure(QStringLiteral("The log folder could not be created: ") +
                             textOf(std::current_exception()));
        return 1;
    }
    initializeActivation(argc, argv);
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
    initializeDiscovery([] { LumenoDiscovery::initialize(); });
    theme::applyTheme(application);

    std::unique_ptr<AppContext> context;
    try {
        startUpdateManager(Storage::instance());
        AppContextOptions options;
        options.storage = &Storage::instance();
        options.closeLogging = closeLogging;
        options.exportLogs = [](const std::filesystem::path &target) {
            return LoggingManager::instance().exportLogs(target);
        };
        if (LumenoDiscovery::isInitialized()) {
            options.lumenoDiscovery = &LumenoDiscovery::instance();
            options.stopDiscovery = [] { return LumenoDiscovery::instance().stopDiscovery(); };
        }
        context = std::make_unique<AppContext>(std::move(options));
        context->showSplash({});
        if (onWindowShown)
            onWindowShown(context->window());
    } catch (...) {
        reportStartupFailure(textOf(std::current_exception()));
        return 1;
    }
    return QApplication::exec();
}

} // namespace tavrel
