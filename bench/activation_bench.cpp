// A show file handed from a second process to the running program: from the start of the
// second process (the real executable) until the path reaches the program's opened-file
// handler, and until the second process has ended. This process is the running program.
#include "app/startup/activation_manager.h"
#include "app/startup/desktop_activation.h"
#include "app/startup/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using namespace tavrel;

void runUntil(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 10000)
            throw std::runtime_error("timed out");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
    }
}

void BM_SecondProcessHandsAFileToTheFirst(benchmark::State &state)
{
    QTemporaryDir sandbox;
    const QString runtime = sandbox.path() + "/runtime";
    QDir().mkpath(runtime);
    QDir().mkpath(sandbox.path() + "/tmp");
    SingleInstance instance(runtime);
    if (instance.claim({}) != SingleInstance::Role::primary) {
        state.SkipWithError("no instance lock");
        return;
    }
    DesktopActivation activation({}, &instance);
    QElapsedTimer clock;
    std::optional<qint64> arrivedAt;
    activation.manager().setHandler([&](const std::string &) { arrivedAt = clock.nsecsElapsed(); });
    // The program has asked for its launch file: later files are pushed.
    QFuture<QString> asked = activation.manager().getActivationFilePath();
    runUntil([&] { return asked.isFinished(); });

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("TMPDIR", sandbox.path() + "/tmp");
    environment.insert("HOME", sandbox.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    const QString file = sandbox.path() + "/Show.tavrel";
    qint64 endedTotal = 0;
    for (auto _ : state) {
        arrivedAt.reset();
        QProcess second;
        second.setProcessEnvironment(environment);
        clock.start();
        second.start(QStringLiteral(TAVREL_RUNNER), {file});
        runUntil([&] { return arrivedAt.has_value(); });
        state.SetIterationTime(double(*arrivedAt) / 1e9);
        runUntil([&] { return second.state() == QProcess::NotRunning; });
        endedTotal += clock.nsecsElapsed();
        if (second.exitCode() != 0) {
            state.SkipWithError("the second process failed");
            return;
        }
    }
    state.counters["second_process_ended_ms"] =
        benchmark::Counter(double(endedTotal) / 1e6 / double(state.iterations()));
}
BENCHMARK(BM_SecondProcessHandsAFileToTheFirst)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

} // namespace
