// The device search and the upload, inside the network namespace of the tests:
//   tests/scripts/lumeno_namespace.sh build/bench/lumeno_bench
// PublicationToRow: from avahi-publish's start to the device's row in the store, with the
// time after Avahi's own resolve as "after_resolve_ms". Upload: the storage benchmark's show
// (about 78 MB) to a fake device, with the peak memory it adds; CurlUpload: `curl -T` of the
// same file to the same device. EndlessDownload: a device whose download never ends (200, no
// length, full speed) until the program refuses it at its limit, with the peak memory it adds
// over the idle process and the longest time the event loop was held up.

#include "app/effects/app_store.h"
#include "app/effects/lumeno_actions/lumeno_device_actions.h"
#include "app/lumeno/avahi_dnssd_browser.h"
#include "app/lumeno/lumeno_discovery.h"
#include "app/lumeno/lumeno_http.h"
#include "app/services/notices.h"
#include "app/store/app_state.h"
#include "app/store/store.h"
#include "bench/support/process_memory.h"
#include "bench/support/scratch_logging.h"
#include "core/async/background_work.h"
#include "core/async/qt_clock.h"
#include "core/logging/logging_manager.h"
#include "storage_bench_show.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "bench/support/loop_beat.h"
#include "support/wait_until.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <optional>

namespace {

using tavrel::bench::resetPeak;
using tavrel::bench::residentMib;

namespace fs = std::filesystem;
using namespace tavrel;
using tavrel::testing::waitUntil;

// Device start-up, searches and downloads are slow; a benchmark waits for them far longer than a
// test.
constexpr std::chrono::seconds kLongWait{60};

bool inNamespace()
{
    return qEnvironmentVariable("TAVREL_LUMENO_NAMESPACE") == QLatin1String("1");
}

void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

QTemporaryDir &scratch()
{
    return bench::scratchWithLogging();
}

fs::path scratchPath()
{
    return fs::path(scratch().path().toStdString());
}

// The fake device writes "READY" to its log once it listens.
void waitForReadyLine(const fs::path &log)
{
    waitUntil(
        [&] {
            std::ifstream in(log);
            return std::string(std::istreambuf_iterator<char>(in), {}).find("READY") !=
                   std::string::npos;
        },
        kLongWait);
}

// The fake device of the tests at 127.0.0.2, started once.
QProcess &fakeDevice()
{
    static QProcess *process = [] {
        auto *p = new QProcess;
        const fs::path log = scratchPath() / "device.log";
        p->start(QStringLiteral(TAVREL_FAKE_LUMENO_DEVICE),
                 {"--address", "127.0.0.2", "--log", QString::fromStdString(log.string())});
        waitForReadyLine(log);
        return p;
    }();
    return *process;
}

// The storage benchmark's show file, written once.
const fs::path &benchShowfile()
{
    static const fs::path file = [] {
        const fs::path target = scratchPath() / "Bench Show.tavrel";
        const std::shared_ptr<Storage> storage =
            waitForResult(Storage::create(scratchPath() / "storage"));
        bench::writeBenchMedia(storage->activeShowPaths());
        waitForResult(storage->writeCurrentShowToArchive(bench::benchShow(target)));
        return target;
    }();
    return file;
}

Task<void> uploadInto(QUrl uri, fs::path file, bool &done, std::optional<std::string> &error)
{
    try {
        Task<void> uploading = uploadFileToLumeno(std::move(uri), std::move(file));
        co_await std::move(uploading);
    } catch (const std::exception &e) {
        error = e.what();
    }
    done = true;
}

void Upload(benchmark::State &state)
{
    if (!inNamespace()) {
        state.SkipWithError("run inside tests/scripts/lumeno_namespace.sh");
        return;
    }
    fakeDevice();
    const fs::path &file = benchShowfile();
    TaskScope scope;
    double peakGrowth = 0;
    for (auto _ : state) {
        const double before = residentMib("VmRSS:");
        resetPeak();
        bool done = false;
        std::optional<std::string> error;
        uploadInto(lumenoUri("127.0.0.2", "/upload"), file, done, error)
            .start([](std::exception_ptr) {}, &scope);
        waitUntil([&] { return done; }, kLongWait);
        if (error) {
            state.SkipWithError(error->c_str());
            return;
        }
        peakGrowth = std::max(peakGrowth, residentMib("VmHWM:") - before);
    }
    state.counters["file_MB"] = double(fs::file_size(file)) / 1e6;
    state.counters["peak_growth_MiB"] = peakGrowth;
}
BENCHMARK(Upload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// curl_arguments: -T (the file as the body) or -F (the same multipart part as ours).
void CurlUpload(benchmark::State &state, bool multipart)
{
    if (!inNamespace()) {
        state.SkipWithError("run inside tests/scripts/lumeno_namespace.sh");
        return;
    }
    fakeDevice();
    const fs::path &file = benchShowfile();
    for (auto _ : state) {
        QProcess curl;
        const QString path = QString::fromStdString(file.string());
        const QStringList body =
            multipart
                ? QStringList{"-X", "PUT", "-F", "file=@" + path + ";type=application/octet-stream"}
                : QStringList{"-T", path};
        curl.start("curl", QStringList{"-s", "-o", "/dev/null", "--noproxy", "*"} + body +
                               QStringList{"http://127.0.0.2/upload"});
        if (!curl.waitForFinished(120000) || curl.exitCode() != 0) {
            state.SkipWithError("curl failed");
            return;
        }
    }
}
BENCHMARK_CAPTURE(CurlUpload, put_file, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
// The same body as ours, for the device's share of the time.
BENCHMARK_CAPTURE(CurlUpload, multipart, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void PublicationToRow(benchmark::State &state)
{
    if (!inNamespace()) {
        state.SkipWithError("run inside tests/scripts/lumeno_namespace.sh");
        return;
    }
    fakeDevice();
    QProcess address;
    address.start("avahi-publish", {"-a", "-R", "bench-device.local", "127.0.0.2"});
    runEventsFor(1000);

    QtClock clock;
    AvahiDnsSdBrowser browser;
    LumenoDiscovery discovery(browser, clock);
    AppStoreServices services;
    services.clock = &clock;
    services.lumenoDiscovery = &discovery;
    AppStore app = makeAppStore(std::move(services));
    // Avahi's own view of the same services, beside the discovery's.
    AvahiDnsSdBrowser rawBrowser;
    std::map<std::string, qint64> resolvedAt;
    QElapsedTimer clockNow;
    clockNow.start();
    auto raw = rawBrowser.browse("_http._tcp", [&](BrowseEvent event, const BrowsedService &s) {
        if (event == BrowseEvent::found)
            resolvedAt.emplace(s.name, clockNow.nsecsElapsed());
    });

    double afterResolve = 0;
    int n = 0;
    for (auto _ : state) {
        app.store->dispatch(startLumenoDiscovery());
        runEventsFor(200);
        const std::string name = "Bench Device " + std::to_string(n++);
        const qint64 start = clockNow.nsecsElapsed();
        QProcess service;
        service.start("avahi-publish", {"-s", "-H", "bench-device.local",
                                        QString::fromStdString(name), "_http._tcp", "80"});
        const bool found = waitUntil(
            [&] {
                const LumenoDeviceModel *row =
                    app.store->state()->connectedLumenosState->lumenos.find("127.0.0.2");
                return row && row->deviceName == name;
            },
            kLongWait);
        const qint64 end = clockNow.nsecsElapsed();
        // The two browsers hear Avahi in no fixed order: the row can come first.
        const bool resolved =
            found && waitUntil([&] { return resolvedAt.contains(name); }, std::chrono::seconds(5));
        if (!found || !resolved) {
            state.SkipWithError(found ? "Avahi's own browser did not see the device"
                                      : "the device was not listed");
            return;
        }
        state.SetIterationTime(double(end - start) / 1e9);
        afterResolve = std::max(afterResolve, std::max(0.0, double(end - resolvedAt[name]) / 1e6));
        service.terminate();
        service.waitForFinished();
        app.store->dispatch(stopLumenoDiscovery());
        runEventsFor(100);
    }
    state.counters["after_resolve_ms_max"] = afterResolve;
    raw.reset();
    app.store.reset();
    address.terminate();
    address.waitForFinished();
}
BENCHMARK(PublicationToRow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Notes the last notice; the download's end is its notice.
class NotedNotices final : public Notices
{
public:
    void show(Notice notice) override { last = notice.message; }
    std::unique_ptr<OpenDialog> open(Notice notice) override
    {
        show(std::move(notice));
        return nullptr;
    }
    std::optional<std::string> last;
};

void EndlessDownload(benchmark::State &state)
{
    if (!inNamespace()) {
        state.SkipWithError("run inside tests/scripts/lumeno_namespace.sh");
        return;
    }
    static QProcess *device = [] {
        auto *p = new QProcess;
        const fs::path log = scratchPath() / "endless.log";
        p->start(QStringLiteral(TAVREL_FAKE_LUMENO_DEVICE),
                 {"--address", "127.0.0.3", "--log", QString::fromStdString(log.string()),
                  "--download-mode", "endless"});
        waitForReadyLine(log);
        return p;
    }();
    (void)device;
    const std::shared_ptr<Storage> storage =
        waitForResult(Storage::create(scratchPath() / "download-storage"));
    QtClock clock;
    NotedNotices notices;
    AppStoreServices services;
    services.clock = &clock;
    services.storage = storage.get();
    services.notices = &notices;
    services.minimumDurations.deviceTransfer = std::chrono::milliseconds(0);
    AppStore app = makeAppStore(std::move(services));
    LumenoDeviceModel endless;
    endless.ipAddress = "127.0.0.3";
    endless.deviceName = "Endless";
    endless.showName = "Endless";
    endless.connectivityState = LumenoConnectivityState::full;
    runEventsFor(200);

    tavrel::bench::LoopBeat beat;
    // The same beat with nothing to do: what the machine itself holds the loop up.
    beat.start();
    runEventsFor(3000);
    beat.stop();
    const qint64 idleLongestMs = beat.longestMs();

    double peakGrowth = 0;
    double retained = 0;
    qint64 longestBlockMs = 0;
    for (auto _ : state) {
        notices.last.reset();
        const double before = residentMib("VmRSS:");
        resetPeak();
        beat.start();
        app.store->dispatch(downloadShowfile(endless));
        const bool ended =
            waitUntil([&] { return notices.last.has_value(); }, std::chrono::minutes(3));
        beat.stop();
        if (!ended || *notices.last != "An error occured. Unable to download showfile") {
            state.SkipWithError(ended ? notices.last->c_str() : "the download did not end");
            return;
        }
        peakGrowth = std::max(peakGrowth, residentMib("VmHWM:") - before);
        retained = std::max(retained, residentMib("VmRSS:") - before);
        longestBlockMs = std::max(longestBlockMs, beat.longestMs());
    }
    state.counters["peak_growth_MiB"] = peakGrowth;
    state.counters["retained_MiB"] = retained;
    state.counters["longest_block_ms"] = double(longestBlockMs);
    state.counters["idle_longest_block_ms"] = double(idleLongestMs);
    app.store.reset();
}
BENCHMARK(EndlessDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
