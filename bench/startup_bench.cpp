// The real program (the runner) from the start of its process to its first painted window, with
// scratch per-user folders as the test script's first-window check gives it. The program marks
// its moments on the standard error under TAVREL_STARTUP_MARKER; the iteration time is the
// painted frame, and the counters are the medians of the moments: "main" (the program's main
// entered: loading and relocation done), "shown" (the window shown) and "painted".
//
// Two platforms: offscreen, and an X server of this benchmark's own (Xvfb with openbox, when
// installed). Warm runs start with the program's files in the page cache; cold runs first drop
// the files the program maps (its libraries, plug-ins and fonts) from the page cache, as far as
// no other process maps them.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "bench/support/x_server.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

enum class Platform { offscreen, xvfb };
enum class Cache { warm, cold };

long long monotonicNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// An X server with a window manager (1920×1080), for as long as the benchmark runs.
tavrel::bench::XServer *sharedXServer()
{
    static std::unique_ptr<tavrel::bench::XServer> server = [] {
        auto made = std::make_unique<tavrel::bench::XServer>(QStringLiteral("1920x1080x24"));
        return made->display().isEmpty() ? nullptr : std::move(made);
    }();
    return server.get();
}

// The per-user folders of one scratch home, as scripts/test's wait_for_first_window sets them.
QProcessEnvironment programEnvironment(const QString &home, Platform platform)
{
    for (const char *folder : {"runtime", "tmp", "config", "data", "state", "cache"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(folder));
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
    environment.insert(QStringLiteral("TAVREL_STARTUP_MARKER"), QStringLiteral("1"));
    if (platform == Platform::xvfb) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), sharedXServer()->display());
    } else {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    return environment;
}

struct Run
{
    // CLOCK_MONOTONIC nanoseconds of each marked moment.
    std::map<std::string, long long> moments;
    // The files the program had mapped when it had painted.
    QSet<QString> mappedFiles;
};

QSet<QString> mappedFilesOf(qint64 pid)
{
    QSet<QString> files;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype path = line.indexOf(" /");
        if (path >= 0)
            files.insert(QString::fromLocal8Bit(line.mid(path + 1)));
    }
    return files;
}

// Starts the program, waits for its painted mark, then ends it.
Run runOnce(const QProcessEnvironment &environment, long long &startedAt)
{
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    startedAt = monotonicNanoseconds();
    program.start(QStringLiteral(TAVREL_RUNNER), {});
    if (!program.waitForStarted(10000))
        throw std::runtime_error("the program did not start");
    Run run;
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    while (!run.moments.contains("painted")) {
        if (waited.elapsed() > 30000 || program.state() == QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
            throw std::runtime_error("the program painted no window: " + output.toStdString());
        }
        program.waitForReadyRead(50);
        output += program.readAllStandardError();
        qsizetype end = 0;
        while ((end = output.indexOf('\n')) >= 0) {
            const QByteArray line = output.left(end);
            output.remove(0, end + 1);
            const QList<QByteArray> words = line.split(' ');
            if (words.size() == 3 && words[0] == "tavrel-startup:")
                run.moments[words[1].toStdString()] = words[2].toLongLong();
        }
    }
    run.mappedFiles = mappedFilesOf(program.processId());
    program.kill();
    program.waitForFinished(10000);
    return run;
}

void dropFromPageCache(const QSet<QString> &files)
{
    for (const QString &file : files) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

void BM_RunnerToFirstPaintedWindow(benchmark::State &state, Platform platform, Cache cache)
{
    if (platform == Platform::xvfb && !sharedXServer()) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    QTemporaryDir home;
    const QProcessEnvironment environment = programEnvironment(home.path(), platform);
    // A program that paints nothing ends the benchmark, not this process.
    const auto start = [&](long long &startedAt) -> std::optional<Run> {
        try {
            return runOnce(environment, startedAt);
        } catch (const std::exception &failure) {
            state.SkipWithError(failure.what());
            return std::nullopt;
        }
    };
    // Untimed: the first start makes the program's folders, and tells which files it maps.
    long long startedAt = 0;
    const std::optional<Run> first = start(startedAt);
    if (!first)
        return;
    const QSet<QString> mappedFiles = first->mappedFiles;
    std::map<std::string, std::vector<double>> times;
    for (auto _ : state) {
        if (cache == Cache::cold)
            dropFromPageCache(mappedFiles);
        const std::optional<Run> started = start(startedAt);
        if (!started)
            break;
        const Run &run = *started;
        const auto since = [&](const char *moment) {
            const auto at = run.moments.find(moment);
            return at == run.moments.end() ? 0.0 : double(at->second - startedAt) / 1e6;
        };
        state.SetIterationTime(since("painted") / 1e3);
        for (const char *moment : {"main", "shown", "painted"})
            times[moment].push_back(since(moment));
    }
    for (auto &[moment, values] : times)
        state.counters[moment + "_median_ms"] = median(values);
}

BENCHMARK_CAPTURE(BM_RunnerToFirstPaintedWindow, offscreen_warm, Platform::offscreen, Cache::warm)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(21);
BENCHMARK_CAPTURE(BM_RunnerToFirstPaintedWindow, xvfb_warm, Platform::xvfb, Cache::warm)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(21);
BENCHMARK_CAPTURE(BM_RunnerToFirstPaintedWindow, xvfb_cold, Platform::xvfb, Cache::cold)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(11);

} // namespace
