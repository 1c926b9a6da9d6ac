// The update download against a server on 127.0.0.1 that sends an endless package: the
// download must end at the package cap with the partial file gone, while the process grows by
// little (goal: peak growth below 64 MB) and the UI thread's event loop keeps turning (goal: no
// gap over 100 ms). Counters: peak_growth_MiB, max_blocked_ms, received_MiB (what reached the
// disk before the refusal). IdleEventLoop gives the stalls the machine's load alone causes.
//   build/bench/update_bench

#include "app/updates/update_manager.h"
#include "app/updates/update_transfer.h"
#include "bench/support/process_memory.h"
#include "bench/support/scratch_logging.h"
#include "core/async/task.h"
#include "core/logging/logging_manager.h"
#include "support/task_outcome.h"
#include "support/wait_until.h"
#include "update_test_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

using namespace tavrel;
using tavrel::bench::resetPeak;
using tavrel::bench::residentMib;
namespace fs = std::filesystem;

constexpr const char *kPackage = "tavrel-orvant_1_10_0.deb";

QTemporaryDir &scratch()
{
    return bench::scratchWithLogging();
}

// The longest time between two turns of the event loop, seen by a 1 ms timer on this thread.
class StallMeter final
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestMs = std::max(m_longestMs, double(m_sinceTick.nsecsElapsed()) / 1e6);
            m_sinceTick.restart();
        });
        m_sinceTick.start();
        m_timer.start();
    }
    double longestMs() const
    {
        return std::max(m_longestMs, double(m_sinceTick.nsecsElapsed()) / 1e6);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    double m_longestMs = 0;
};

template <class T> std::shared_ptr<testing::TaskOutcome<T>> start(Task<T> task)
{
    auto outcome = std::make_shared<testing::TaskOutcome<T>>();
    testing::captureOutcome(std::move(task), outcome).start([](std::exception_ptr) {});
    return outcome;
}

void EndlessUpdatePackage(benchmark::State &state)
{
    const fs::path folder = fs::path(scratch().path().toStdString()) / "update";
    testing::UpdateTestServer server;
    // No declared size: only the cap ends it.
    server.putFile(
        "linux.json",
        R"({"platform":"linux","version":"1.10.0","releaseDate":"2026-11-02T10:00:00.000Z",)"
        R"("checksum":"00","downloadPath":"tavrel-orvant_1_10_0.deb"})");
    server.putGenerated(kPackage, testing::GeneratedBody::endless("package"));

    UpdateManagerOptions options;
    options.serverAddress = server.baseAddress();
    options.updateDirectory = folder;
    options.statusFile = folder / "status";
    options.platform = "linux";
    options.sslConfiguration = testing::TestCertificates::instance().trustingConfiguration();
    UpdateManager manager("1.9.3", options);

    double peakGrowth = 0;
    double longestBlock = 0;
    double receivedMib = 0;
    for (auto _ : state) {
        auto check = start(manager.checkForUpdates());
        if (!testing::waitUntil([&] { return check->done; }, std::chrono::seconds(30)) ||
            !check->value || check->value->status != UpdateStatus::readyToDownload) {
            state.SkipWithError("The check did not find the update");
            return;
        }
        // The largest the partial file grew, read as it grows.
        std::uintmax_t largest = 0;
        QTimer sizeProbe;
        QObject::connect(&sizeProbe, &QTimer::timeout, [&] {
            std::error_code error;
            largest = std::max<std::uintmax_t>(
                largest, fs::file_size(folder / (std::string(kPackage) + ".part"), error) * !error);
        });
        sizeProbe.start(20);

        const double before = residentMib("VmRSS:");
        resetPeak();
        StallMeter stalls;
        auto download = start(manager.downloadUpdate());
        if (!testing::waitUntil([&] { return download->done; }, std::chrono::minutes(5))) {
            state.SkipWithError("The download did not end");
            return;
        }
        peakGrowth = std::max(peakGrowth, residentMib("VmHWM:") - before);
        longestBlock = std::max(longestBlock, stalls.longestMs());
        receivedMib = std::max(receivedMib, double(largest) / (1024.0 * 1024.0));
        if (!download->value || download->value->success || !fs::is_empty(folder)) {
            state.SkipWithError("The endless package was not refused, or left files behind");
            return;
        }
    }
    state.counters["peak_growth_MiB"] = peakGrowth;
    state.counters["max_blocked_ms"] = longestBlock;
    state.counters["received_MiB"] = receivedMib;
    state.counters["cap_MiB"] = double(kUpdatePackageByteCap) / (1024.0 * 1024.0);
}
// The same meter on an idle event loop for as long as a download takes: what the machine's own
// load adds to max_blocked_ms.
void IdleEventLoop(benchmark::State &state)
{
    for (auto _ : state) {
        StallMeter stalls;
        QElapsedTimer idle;
        idle.start();
        testing::waitUntil([&] { return idle.elapsed() > 10000; }, std::chrono::seconds(20));
        state.counters["max_blocked_ms"] = stalls.longestMs();
    }
}
BENCHMARK(IdleEventLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK(EndlessUpdatePackage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
