// One side of the storage benchmark as a whole process, as `zip` and `unzip` are on the other:
//   storage_bench_child prepare <temp dir> <show file>   media into the active show, then a save
//   storage_bench_child save <temp dir> <show file>      a save of the prepared active show
//   storage_bench_child open <temp dir> <show file>      validation and opening from the file
// "save" prints how long the save took inside the process, in seconds; "open" prints that time
// for the opening and then the growth of its peak memory over it, in KiB. The process's own
// start (loading Qt and the libraries the storage code links) is no part of either.
#include "bench/storage_bench_show.h"

#include "core/async/background_work.h"
#include "core/logging/logging_manager.h"

#include <QCoreApplication>

#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <iostream>

namespace {

using namespace tavrel;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long peakKiB()
{
    struct rusage usage
    {
    };
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int run(const std::string &mode, const std::filesystem::path &temp,
        const std::filesystem::path &showfile)
{
    LoggingManager::initialize();
    const std::shared_ptr<Storage> storage = waitForResult(Storage::create(temp));
    if (!storage)
        throw std::runtime_error("the storage could not be opened");
    if (mode == "prepare")
        bench::writeBenchMedia(storage->activeShowPaths());
    if (mode == "prepare" || mode == "save") {
        WriteCurrentShowArguments show = bench::benchShow(showfile);
        const auto start = std::chrono::steady_clock::now();
        const FileWriteResult result =
            waitForResult(storage->writeCurrentShowToArchive(std::move(show)));
        if (!result.success)
            throw std::runtime_error("the save failed");
        std::cout << secondsSince(start) << std::endl;
        return 0;
    }
    if (mode == "open") {
        const long before = peakKiB();
        const auto start = std::chrono::steady_clock::now();
        if (!waitForResult(storage->validateShowfile(showfile)).isValid)
            throw std::runtime_error("the show file was refused");
        const ImportedShowData data = waitForResult(storage->loadArchivedShowfile(showfile));
        if (data.showData.actors.size() != std::size_t(bench::kHeadshots))
            throw std::runtime_error("the show opened incomplete");
        std::cout << secondsSince(start) << '\n' << peakKiB() - before << std::endl;
        return 0;
    }
    throw std::runtime_error("unknown mode " + mode);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::cerr << "usage: storage_bench_child prepare|save|open <temp dir> <show file>\n";
        return 2;
    }
    // The logs go beside the working directories, not into the user's state folder.
    const std::filesystem::path temp = std::filesystem::absolute(argv[2]);
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString((temp / "state").string()));
    try {
        return run(argv[1], temp, std::filesystem::absolute(argv[3]));
    } catch (const std::exception &error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
