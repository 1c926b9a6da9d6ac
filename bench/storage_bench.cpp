// Saving and opening a show of 300 headshots (about 250 KB each), their thumbnails and 100
// slides, process against process: storage_bench_child (the program's own storage code) beside
// Info-ZIP's `zip` and `unzip` on the same show. Each iteration runs every side once, one after
// the other, so the sides share the machine's state; the iteration time is our process's, the
// others' are counters. Our process also loads Qt and every library the storage code links,
// which a save or an opening in the running program does not pay: the child times its save or
// opening itself, and the ratios are given both ways, with the machine's load over the run.
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

struct ProcessRun
{
    double seconds = 0;
    double peakMiB = 0;
    std::string output; // its standard output
};

// Runs a program to its end in cwd; its output goes to a file, read afterwards. What the runs
// before it left to write back is flushed first, untimed, so no side pays for another.
enum class FlushFirst { Yes, No };

ProcessRun runProcess(const std::vector<std::string> &arguments, const fs::path &cwd,
                      FlushFirst flush = FlushFirst::Yes)
{
    if (flush == FlushFirst::Yes)
        ::sync();
    const fs::path outputFile = cwd / ".process-output";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("could not start " + arguments[0]);
    int status = 0;
    struct rusage usage
    {
    };
    if (::wait4(pid, &status, 0, &usage) != pid)
        throw std::runtime_error("could not wait for " + arguments[0]);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(arguments[0] + " failed");

    ProcessRun run;
    run.seconds = std::chrono::duration<double>(end - start).count();
    run.peakMiB = double(usage.ru_maxrss) / 1024.0;
    std::ifstream in(outputFile);
    run.output.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(outputFile);
    return run;
}

// The numbers the child printed last, one a line, after what logging printed before them.
std::vector<double> lastNumbers(const std::string &output, std::size_t count)
{
    std::vector<double> numbers(count);
    std::size_t end = output.size();
    while (end > 0 && output[end - 1] == '\n')
        --end;
    for (std::size_t i = count; i-- > 0;) {
        const std::size_t lineStart = output.find_last_of('\n', end - 1);
        const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
        numbers[i] = std::stod(output.substr(from, end - from));
        end = from == 0 ? 0 : from - 1;
    }
    return numbers;
}

void countLoad(benchmark::State &state)
{
    double load[1] = {0};
    if (::getloadavg(load, 1) == 1)
        state.counters["load_1min"] = load[0];
}

struct Fixture
{
    QTemporaryDir scratch;
    fs::path root = fs::path(scratch.path().toStdString());
    fs::path child = fs::path(TAVREL_STORAGE_BENCH_CHILD);
    fs::path temp = root / "tmp"; // our working directories
    fs::path showfile = root / "Tonight.tavrel";
    fs::path content = root / "content"; // the show unpacked, for zip

    Fixture()
    {
        runProcess({child.string(), "prepare", temp.string(), showfile.string()}, root);
        fs::create_directories(content);
        runProcess({"unzip", "-q", showfile.string(), "-d", content.string()}, root);
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

void BM_SaveProcesses(benchmark::State &state)
{
    Fixture &f = fixture();
    const fs::path ours = f.root / "out" / "ours.tavrel";
    const fs::path zip6 = f.root / "out" / "zip6.zip";
    const fs::path zipStored = f.root / "out" / "zip6n.zip";
    fs::create_directories(f.root / "out");
    double oursSeconds = 0;
    double oursTotal = 0;
    double oursSaveTotal = 0; // inside the process
    double zip6Seconds = 0;
    double zipStoredSeconds = 0;
    double ddSeconds = 0;
    const fs::path copied = f.root / "out" / "dd.tavrel";
    // Every side writes a new file: zip adds to an existing archive, and freeing the old file's
    // blocks is the file system's work, not the writer's.
    const std::vector<std::function<void()>> sides{
        [&] {
            fs::remove(ours);
            const ProcessRun save =
                runProcess({f.child.string(), "save", f.temp.string(), ours.string()}, f.root);
            oursSeconds = save.seconds;
            oursTotal += save.seconds;
            oursSaveTotal += lastNumbers(save.output, 1)[0];
        },
        [&] {
            fs::remove(zip6);
            zip6Seconds +=
                runProcess({"zip", "-q", "-r", "-6", zip6.string(), "."}, f.content).seconds;
        },
        [&] {
            fs::remove(zipStored);
            zipStoredSeconds +=
                runProcess({"zip", "-q", "-r", "-6", "-n", ".jpg:.jpeg:.png:.gif:.webp",
                            zipStored.string(), "."},
                           f.content)
                    .seconds +
                runProcess({"sync", zipStored.string()}, f.root, FlushFirst::No).seconds;
        },
        // The floor: our archive's bytes (the first side of the first iteration writes it)
        // copied as they are and flushed to the disk.
        [&] {
            fs::remove(copied);
            ddSeconds += runProcess({"dd", "if=" + ours.string(), "of=" + copied.string(), "bs=1M",
                                     "conv=fsync", "status=none"},
                                    f.root)
                             .seconds;
        },
    };
    std::size_t first = 0;
    for (auto _ : state) {
        // Each iteration starts with the next side, so none always follows the same one.
        for (std::size_t i = 0; i < sides.size(); ++i)
            sides[(first + i) % sides.size()]();
        first = (first + 1) % sides.size();
        state.SetIterationTime(oursSeconds);
    }
    const double n = double(state.iterations());
    state.counters["zip6_ms"] = zip6Seconds / n * 1e3;
    state.counters["zip6n_sync_ms"] = zipStoredSeconds / n * 1e3;
    state.counters["dd_fsync_ms"] = ddSeconds / n * 1e3;
    state.counters["save_ms"] = oursSaveTotal / n * 1e3;
    state.counters["save_vs_dd"] = oursSaveTotal / ddSeconds;
    state.counters["process_vs_dd"] = oursTotal / ddSeconds;
    countLoad(state);
    state.counters["archive_MB"] = double(fs::file_size(ours)) / 1e6;
    state.counters["zip6n_archive_MB"] = double(fs::file_size(zipStored)) / 1e6;
}
BENCHMARK(BM_SaveProcesses)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);

void BM_OpenProcesses(benchmark::State &state)
{
    Fixture &f = fixture();
    const fs::path unzipped = f.root / "unzipped";
    double unzipSeconds = 0;
    double oursTotal = 0;
    double oursOpenTotal = 0; // inside the process
    double oursPeak = 0;
    double oursGrowth = 0;
    double unzipPeak = 0;
    // Each side replaces the show it unpacked before: ours swaps out and deletes the previous
    // active show, unzip -o overwrites the previous extraction.
    runProcess({"unzip", "-q", "-o", f.showfile.string(), "-d", unzipped.string()}, f.root);
    for (auto _ : state) {
        const ProcessRun open =
            runProcess({f.child.string(), "open", f.temp.string(), f.showfile.string()}, f.root);
        state.SetIterationTime(open.seconds);
        oursTotal += open.seconds;
        oursPeak = std::max(oursPeak, open.peakMiB);
        const std::vector<double> printed = lastNumbers(open.output, 2);
        oursOpenTotal += printed[0];
        oursGrowth = std::max(oursGrowth, printed[1] / 1024.0);
        const ProcessRun unzip =
            runProcess({"unzip", "-q", "-o", f.showfile.string(), "-d", unzipped.string()}, f.root);
        unzipSeconds += unzip.seconds;
        unzipPeak = std::max(unzipPeak, unzip.peakMiB);
    }
    const double n = double(state.iterations());
    state.counters["unzip_ms"] = unzipSeconds / n * 1e3;
    state.counters["open_ms"] = oursOpenTotal / n * 1e3;
    state.counters["open_vs_unzip"] = oursOpenTotal / unzipSeconds;
    state.counters["process_vs_unzip"] = oursTotal / unzipSeconds;
    countLoad(state);
    state.counters["peak_MiB"] = oursPeak;
    state.counters["growth_MiB"] = oursGrowth;
    state.counters["unzip_peak_MiB"] = unzipPeak;
}
BENCHMARK(BM_OpenProcesses)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace
