/*
 * Times the writing and extracting of zip archives. The input is generated in a temporary folder
 * before the timed loop starts, so only the archive work is measured. The write benchmarks share
 * writeShow and differ in the compression of the media alone; the extract benchmarks write one
 * archive up front and unpack it on each pass.
 */
#include "core/zip/zip_reader.h"
#include "core/zip/zip_writer.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;
using tavrel::ZipCompression;

// A show of 60 headshots of 400 KB (incompressible, like JPEG data) and 2 MB of JSON.
struct ShowFolder
{
    // Must stay declared above root, which is initialised from its path. Its destructor removes
    // the folder with everything the benchmark wrote there.
    QTemporaryDir dir;
    fs::path root = fs::path(dir.path().toStdString());

    ShowFolder()
    {
        std::mt19937 random(1);
        fs::create_directories(root / "headshots");
        // One buffer serves for the 60 photos and is refilled before each write, so the archive
        // gets no repeated content to compress.
        std::string photo(400 * 1024, '\0');
        for (int i = 0; i < 60; ++i) {
            for (char &c : photo)
                c = char(random());
            std::ofstream(root / "headshots" / ("photo" + std::to_string(i) + ".jpg"),
                          std::ios::binary)
                << photo;
        }
        std::string json;
        // Repeated records with a random number in each: text that deflates well without being one
        // constant string. The loop adds whole records, so the file ends slightly above 2 MiB. It
        // is a bare run of objects, since it is only packed here and not parsed.
        while (json.size() < 2 * 1024 * 1024)
            json += R"({"uid":"0f4c2a8e-6d1b-4f8e-9a43-)" + std::to_string(random()) +
                    R"(","firstName":"Alex","lastName":"Morgan","x":120.0,"y":340.0},)";
        std::ofstream(root / "slidedata.json", std::ios::binary) << json;
    }
};

// An empty media means that the compression is chosen per file name. The JSON is deflated in any
// case, so differences between the three benchmarks come from the photos.
void writeShow(benchmark::State &state, std::optional<ZipCompression> media)
{
    ShowFolder show;
    // Lies beside the headshots folder and not in it, so the tree added below can't take in the
    // archive being written.
    const fs::path target = show.root / "show.tavrel";
    for (auto _ : state) {
        tavrel::ZipWriter writer(target);
        writer.addDirectoryTree(show.root / "headshots", "headshots", [&](std::string_view name) {
            return media ? *media : tavrel::compressionForFileName(name);
        });
        writer.addFile("slidedata.json", show.root / "slidedata.json", ZipCompression::deflated());
        writer.commit();
    }
    // Read after the loop, so it is the size of the last archive, in units of 1,000,000 bytes.
    state.counters["archive_MB"] = double(fs::file_size(target)) / 1e6;
}

// compressionForFileName's choice: media as stored blocks.
void BM_WriteShowStoredMedia(benchmark::State &state)
{
    writeShow(state, std::nullopt);
}
void BM_WriteShowFastDeflateMedia(benchmark::State &state)
{
    writeShow(state, ZipCompression::deflated(ZipCompression::kFastLevel));
}
void BM_WriteShowDefaultDeflateMedia(benchmark::State &state)
{
    writeShow(state, ZipCompression::deflated());
}

void BM_ExtractShow(benchmark::State &state)
{
    ShowFolder show;
    {
        // The inner scope ends the writer's life before the reader opens the file.
        tavrel::ZipWriter writer(show.root / "show.tavrel");
        writer.addDirectoryTree(show.root / "headshots", "headshots");
        writer.addFile("slidedata.json", show.root / "slidedata.json", ZipCompression::deflated());
        writer.commit();
    }
    const tavrel::ZipReader reader = tavrel::ZipReader::fromFile(show.root / "show.tavrel");
    for (auto _ : state)
        reader.extractTo(show.root / "out");
}

// 100 entries 1,900 folders deep (0.77 MB of archive), in one folder (argument 1) or taking
// turns among 10 chains of folders (argument 10), the worst order for the walk: the cost of an
// entry follows the length of its name, not the square of its depth.
void BM_ExtractDeepPaths(benchmark::State &state)
{
    const int chains = int(state.range(0));
    QTemporaryDir dir;
    const fs::path root = fs::path(dir.path().toStdString());
    {
        std::string chain;
        // With the numbered folder in front this makes 1,900 levels. The name of entry 0 has 3,806
        // characters: 2 for "0/", 3,798 for the chain and 6 for "f0.txt".
        for (int i = 0; i < 1899; ++i)
            chain += "a/";
        tavrel::ZipWriter writer(root / "deep.zip");
        // With 10 chains, entry 13 goes to folder 3 right after entry 12 went to folder 2, so
        // neighbouring entries share no folder. With 1 chain they all go to folder 0.
        for (int i = 0; i < 100; ++i)
            writer.addBytes(std::to_string(i % chains) + "/" + chain + "f" + std::to_string(i) +
                                ".txt",
                            "x", ZipCompression::deflated());
        writer.commit();
    }
    const tavrel::ZipReader reader = tavrel::ZipReader::fromFile(root / "deep.zip");
    int run = 0;
    // A new target for each pass, so the deep folders have to be created again every time; a
    // reused one would already hold them.
    for (auto _ : state)
        reader.extractTo(root / ("out" + std::to_string(run++)));
    state.counters["archive_MB"] = double(fs::file_size(root / "deep.zip")) / 1e6;
}

BENCHMARK(BM_WriteShowStoredMedia)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteShowFastDeflateMedia)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteShowDefaultDeflateMedia)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractShow)->Unit(benchmark::kMillisecond);
// The fixed count limits what piles up on disk, since the output stays until the benchmark
// function returns: with 10 chains a pass creates 19,000 folders.
BENCHMARK(BM_ExtractDeepPaths)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
