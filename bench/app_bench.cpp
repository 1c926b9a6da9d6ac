// The application window: start-up to the first painted home screen, opening the 300-headshot
// show of the storage benchmark through the whole open flow (panel, validation, unpacking, store,
// notices) beside Info-ZIP's `unzip` of the same file in the same run, and one edit on the setup
// screen of a large company. The dialogs' minimum
// display times are zero; the clock is the real one.
#include "bench/storage_bench_show.h"

#include "app/app_context.h"
#include "app/effects/async/async_action.h"
#include "app/effects/file/showfile_actions.h"
#include "app/effects/nav/change_primary_route.h"
#include "app/main_window.h"
#include "app/store/config_editor/config_editor_actions.h"
#include "app/store/show/show_actions.h"
#include "app/store/store.h"
#include "core/async/background_work.h"
#include "core/logging/logging_manager.h"
#include "core/storage/storage.h"
#include "core/theme/theme.h"
#include "support/scripted_services.h"
#include "tests/support/paint_counter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace {

using namespace tavrel;
namespace fs = std::filesystem;

// Spins the event loop until done() holds; throws after a minute.
void runUntil(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 60000)
            throw std::runtime_error("timed out");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}

// The storage logs: the log service runs in a folder of its own for the process.
void initializeLogging()
{
    static QTemporaryDir stateHome;
    if (LoggingManager::isInitialized())
        return;
    qputenv("XDG_STATE_HOME", stateHome.path().toUtf8());
    LoggingManager::initialize();
}

AppContextOptions benchOptions(Storage &storage, FilePanels *panels)
{
    AppContextOptions options;
    options.storage = &storage;
    options.filePanels = panels;
    options.minimumDurations = MinimumDurations{
        std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(0),
        std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
    return options;
}

void BM_StartupToFirstPaintedHome(benchmark::State &state)
{
    initializeLogging();
    // Process-wide and once: the fonts and the style.
    theme::applyTheme(*qApp);
    for (auto _ : state) {
        QTemporaryDir scratch;
        const auto start = std::chrono::steady_clock::now();
        const std::shared_ptr<Storage> storage =
            waitForResult(Storage::create(fs::path(scratch.path().toStdString()) / "tmp"));
        testing::ScriptedFilePanels panels;
        AppContext context(benchOptions(*storage, &panels));
        context.showHome();
        auto *title = context.window().findChild<QLabel *>(QStringLiteral("home.appbar.title"));
        if (!title)
            throw std::runtime_error("no home screen");
        testing::PaintCounter watch;
        title->installEventFilter(&watch);
        runUntil([&] { return watch.count > 0; });
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        title->removeEventFilter(&watch);
    }
}
BENCHMARK(BM_StartupToFirstPaintedHome)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

// The whole process: QApplication, logging, storage, theme, the store and the window.
void BM_StartupProcessToFirstPaint(benchmark::State &state)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home.path() + QStringLiteral("/state"));
    environment.insert(QStringLiteral("TMPDIR"), home.path() + QStringLiteral("/tmp"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
    // An instance lock of its own, never that of a program the user runs.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    for (auto _ : state) {
        QProcess child;
        child.setProcessEnvironment(environment);
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long long startedAt = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
        child.start(QStringLiteral(TAVREL_STARTUP_BENCH_CHILD), {QString::number(startedAt)});
        if (!child.waitForFinished(60000) || child.exitCode() != 0)
            throw std::runtime_error("the start-up child failed");
        const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
        state.SetIterationTime(lines.last().toDouble() / 1e3);
    }
}
BENCHMARK(BM_StartupProcessToFirstPaint)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

double unzipSeconds(const fs::path &showfile, const fs::path &into)
{
    QProcess unzip;
    QElapsedTimer timer;
    timer.start();
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-q"), QStringLiteral("-o"),
                 QString::fromStdString(showfile.string()), QStringLiteral("-d"),
                 QString::fromStdString(into.string())});
    if (!unzip.waitForFinished(120000) || unzip.exitCode() != 0)
        throw std::runtime_error("unzip failed");
    return double(timer.nsecsElapsed()) / 1e9;
}

// The action, then a mark that it has ended.
Task<void> runToEnd(AsyncAction action, std::shared_ptr<bool> ended, Store &store)
{
    Task<void> run = action.run(store);
    co_await std::move(run);
    *ended = true;
}

// Presses the alert's button of that label when an alert shows.
bool pressAlertButton(QWidget &window, const QString &label)
{
    for (auto *button : window.findChildren<QAbstractButton *>()) {
        if (button->objectName().startsWith(QLatin1String("dialog.alert.button")) &&
            button->isVisible() && button->text() == label) {
            button->click();
            return true;
        }
    }
    return false;
}

void BM_OpenHeadshotShowThroughTheWindow(benchmark::State &state)
{
    initializeLogging();
    QTemporaryDir scratch;
    const fs::path root = fs::path(scratch.path().toStdString());
    const fs::path showfile = root / "Tonight.tavrel";
    {
        const std::shared_ptr<Storage> writer = waitForResult(Storage::create(root / "writer"));
        bench::writeBenchMedia(writer->activeShowPaths());
        if (!waitForResult(writer->writeCurrentShowToArchive(bench::benchShow(showfile))).success)
            throw std::runtime_error("the bench show was not written");
    }
    const std::shared_ptr<Storage> storage = waitForResult(Storage::create(root / "tmp"));
    testing::ScriptedFilePanels panels;
    AppContext context(benchOptions(*storage, &panels));
    context.showHome();
    runUntil([&] { return context.window().isVisible(); });

    double unzipTotal = 0;
    for (auto _ : state) {
        panels.queueOpenFile(showfile.string());
        auto ended = std::make_shared<bool>(false);
        const auto start = std::chrono::steady_clock::now();
        context.store().dispatch(AsyncAction{"openShowfile", [ended](Store &store) {
                                                 return runToEnd(openShowfile(), ended, store);
                                             }});
        // The unsaved-changes question comes first.
        runUntil([&] { return pressAlertButton(context.window(), QStringLiteral("Yes")); });
        runUntil([&] { return *ended; });
        if (context.store().state()->slidesState->slides.size() != std::size_t(bench::kSlides))
            throw std::runtime_error("the show did not open");
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        unzipTotal += unzipSeconds(showfile, root / "unzipped");
    }
    state.counters["unzip_ms"] = unzipTotal / double(state.iterations()) * 1e3;
}
BENCHMARK(BM_OpenHeadshotShowThroughTheWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(8);

// One rename on the setup screen of a show with 500 artists (a separator before every 25th)
// and 200 tracks, through the whole window: the reducers, every connector's view model and the
// artists page's apply, until the new name shows.
void BM_RenameOnTheArtistsPageThroughTheStore(benchmark::State &state)
{
    initializeLogging();
    QTemporaryDir scratch;
    const std::shared_ptr<Storage> storage =
        waitForResult(Storage::create(fs::path(scratch.path().toStdString()) / "tmp"));
    testing::ScriptedFilePanels panels;
    AppContext context(benchOptions(*storage, &panels));
    context.showHome();
    runUntil([&] { return context.window().isVisible(); });
    Store &store = context.store();
    std::vector<ActorModel> actors;
    for (int i = 0; i < 500; ++i)
        actors.push_back(
            {ActorRef{"artist-" + std::to_string(i)}, "Artist " + std::to_string(i), {}, {}});
    store.dispatch(AddNewActors{actors});
    for (int i = 0; i < 500; i += 25)
        store.dispatch(InsertActorDivider{i + i / 25, {"divider-" + std::to_string(i), "Group"}});
    for (int i = 0; i < 200; ++i) {
        const std::string title = "Track " + std::to_string(i);
        store.dispatch(AddNewTrack{{TrackRef{"track-" + std::to_string(i)}, title, title}, i});
    }
    store.dispatch(SelectActor{ActorRef{"artist-250"}});
    store.dispatch(changePrimaryRoute(PrimaryRoute::setup));
    QLineEdit *nameField = nullptr;
    runUntil([&] {
        QWidget *field =
            context.window().findChild<QWidget *>(QStringLiteral("setup.artists.name"));
        nameField =
            field ? field->findChild<QLineEdit *>(QStringLiteral("propertyField.input")) : nullptr;
        return nameField != nullptr;
    });
    int turn = 0;
    for (auto _ : state) {
        const std::string name = (turn++ % 2) ? "Artist 250" : "Artist Two Fifty";
        const auto start = std::chrono::steady_clock::now();
        store.dispatch(UpdateActorName{ActorRef{"artist-250"}, name});
        // The store tells its listeners on the next turn of the event loop.
        runUntil([&] { return nameField->text().toStdString() == name; });
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_RenameOnTheArtistsPageThroughTheStore)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(200);

} // namespace
