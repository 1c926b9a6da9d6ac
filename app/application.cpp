#include "app/application.h"

#include "app/app_context.h"
#include "app/effects/file/opened_file_actions.h"
#include "app/effects/lumeno_actions/lumeno_device_actions.h"
#include "app/effects/updates/update_actions.h"
#include "app/lumeno/lumeno_discovery.h"
#include "app/main_window.h"
#include "app/program_icon.h"
#include "app/services/shell_dialogs.h"
#include "app/signal_exit.h"
#include "app/startup/activation_manager.h"
#include "app/startup/command_line.h"
#include "app/startup/desktop_activation.h"
#include "app/startup/onboarding_manager.h"
#include "app/startup/single_instance.h"
#include "app/startup/termination_signals.h"
#include "app/startup_failure.h"
#include "app/store/store.h"
#include "app/updates/update_manager.h"
#include "app/window_activation.h"
#include "core/async/background_work.h"
#include "core/font-loading/font_database_preload.h"
#include "core/logging/logging_manager.h"
#include "core/storage/storage.h"
#include "core/theme/theme.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>

namespace tavrel {

namespace {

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

// The steps the splash screen runs through the services outside the store.
SplashStartup splashStartup(ActivationManager &activation, MainWindow &window)
{
    const StartScreenExit startScreen{[&window] { return !window.isHomeMounted(); },
                                      [&window] { window.replaceSplashWithHome(); }};
    SplashStartup startup;
    startup.didJustUpdate = [] {
        return QtFuture::makeReadyFuture(UpdateManager::isInitialized() &&
                                         UpdateManager::instance().didJustUpdate());
    };
    startup.onJustUpdated = [](Store &store) {
        ShellDialogs *shell = store.services().shellDialogs;
        store.dispatch(notifyApplicationJustUpdated([shell] {
            if (shell)
                shell->showChangelogViewer();
        }));
    };
    startup.setupActivationHandler = [&activation, startScreen](Store &store) {
        store.dispatch(setupActivationHandler(activation, startScreen));
    };
    startup.isOnboarded = [] {
        OnboardingManager::initialize();
        return OnboardingManager::instance().isOnboarded();
    };
    startup.setOnboardedFlag = [] { return OnboardingManager::instance().setOnboardedFlag(); };
    startup.activationFilePath = [&activation] { return activation.getActivationFilePath(); };
    startup.openStartupFile = [startScreen](Store &store, const std::string &path) {
        store.dispatch(loadShowfileOnStartup(path, startScreen));
    };
    return startup;
}

QString textOf(std::exception_ptr error)
{
    return QString::fromStdString(describeException(error));
}

// With TAVREL_STARTUP_MARKER set, the start-up's moments go to the standard error as
// "tavrel-startup: <moment> <CLOCK_MONOTONIC nanoseconds>", for the start-up benchmark.
void markStartup(const char *moment)
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "tavrel-startup: %s %lld\n", moment,
                 (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    std::fflush(stderr);
}

// Marks the end of the first expose or update that painted the window: the window system has
// the frame by then, as the backing store is flushed inside that event.
class FirstFrameMarker final : public QObject
{
public:
    explicit FirstFrameMarker(QWidget &window) : m_window(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            if (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == &m_window)
                m_painted = true;
            return false;
        }
        if ((event->type() != QEvent::Expose && event->type() != QEvent::UpdateRequest) ||
            watched != m_window.windowHandle())
            return false;
        // Delivered here, so that the mark follows the paint and the flush.
        watched->event(event);
        if (m_painted) {
            markStartup("painted");
            qApp->removeEventFilter(this);
            deleteLater();
        }
        return true;
    }

private:
    QWidget &m_window;
    bool m_painted = false;
};

QFuture<void> closeLogging()
{
    // Lines logged later wait in the queue; closing is quick and stays on this thread.
    LoggingManager::instance().close();
    return QtFuture::makeReadyFuture();
}

// A shutdown, the end of the desktop session or `kill` ends the program after a backup of the
// unsaved changes, not at once. Without the watch the signals end it at once, as before.
std::unique_ptr<TerminationSignals> watchTerminationSignals(AppContext &context)
{
    std::unique_ptr<TerminationSignals> watch;
    const auto onSignal = [&context, &watch](int signal) {
        // A second signal while the backup is written ends the program at once.
        watch->restorePreviousHandlers();
        SignalExit exit;
        exit.quit = [](int exitCode) { QCoreApplication::exit(exitCode); };
        exit.abandon = [](int exitCode) {
            LoggingManager::instance().close();
            std::_Exit(exitCode);
        };
        endAfterBackup(context.autoBackup(), context.clock(), signal, kSignalBackupBound,
                       std::move(exit));
    };
    try {
        watch = std::make_unique<TerminationSignals>(onSignal);
    } catch (...) {
        LoggingManager::instance().general().warning(
            "Termination signals end the program without a last backup",
            describeException(std::current_exception()));
    }
    return watch;
}

} // namespace

int runApplication(int argc, char **argv)
{
    return runApplication(argc, argv, {});
}

int runApplication(int argc, char **argv,
                   const std::function<void(MainWindow &window)> &onWindowShown)
{
    const bool marking = qEnvironmentVariableIsSet("TAVREL_STARTUP_MARKER");
    if (marking)
        markStartup("main");
    // Answered before Qt starts: neither needs a display, and Qt aborts without one.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    switch (commandLineRequest(arguments)) {
    case CommandLineRequest::help:
        std::cout << usageText() << std::flush;
        return 0;
    case CommandLineRequest::version:
        std::cout << versionText() << std::flush;
        return 0;
    case CommandLineRequest::run:
        break;
    }
    if (!hasDisplayPlatform(arguments, QProcessEnvironment::systemEnvironment())) {
        reportStartupFailure(QStringLiteral(
            "No display was found. Start it in a desktop session (X11 or Wayland), or on a "
            "machine without one under xvfb-run."));
        return 1;
    }
    // Fontconfig's set-up beside the platform's, the font database's beside the services'.
    const FontconfigPreload fontconfig;
    // Taken before the platform plugin starts, which clears the X11 one.
    const QString activationToken = activationTokenFromEnvironment();
    QApplication application(argc, argv);
    // No application display name: the window title must read exactly "Tavrel Orvant".
    QGuiApplication::setDesktopFileName(QStringLiteral("tavrel-orvant"));
    QApplication::setWindowIcon(programIcon());

    // Before logging and storage: a second process must not touch the running one's show.
    const QStringList launchArguments =
        normalizedFileArguments(QCoreApplication::arguments().mid(1));
    SingleInstance singleInstance;
    singleInstance.setActivationToken(activationToken);
    switch (singleInstance.claim(launchArguments)) {
    case SingleInstance::Role::forwarded:
        return 0;
    case SingleInstance::Role::failed:
        reportStartupFailure(singleInstance.failure());
        return 1;
    case SingleInstance::Role::primary:
        break;
    }
    const FontDatabasePreload fontDatabase(fontconfig);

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
    // A device download the last run did not finish can leave up to a whole show behind.
    removeDownloadLeftovers(Storage::instance());
    initializeDiscovery([] { LumenoDiscovery::initialize(); });
    // The other faces are registered once the start screen has painted.
    theme::applyTheme(application, theme::FontFaces::startScreen);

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
        bringForwardOnHandOver(singleInstance, context->window());
        if (marking)
            new FirstFrameMarker(context->window());
        context->showSplash(splashStartup(activation.manager(), context->window()));
        if (marking)
            markStartup("shown");
        if (onWindowShown)
            onWindowShown(context->window());
    } catch (...) {
        reportStartupFailure(textOf(std::current_exception()));
        return 1;
    }
    const std::unique_ptr<TerminationSignals> terminationSignals =
        watchTerminationSignals(*context);
    return QApplication::exec();
}

} // namespace tavrel
