// Saving and opening a show of 300 headshots (about 250 KB each), their thumbnails and 100
// slides through Storage, beside Info-ZIP's `zip -r -6` and `unzip` on the same content.
#include "core/async/background_work.h"
#include "core/elements/layout_element_child.h"
#include "core/elements/layout_element_model.h"
#include "core/logging/logging_manager.h"
#include "core/models/preset_model.h"
#include "core/storage/file_io.h"
#include "core/storage/showfile_reading.h"
#include "core/storage/storage.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>

namespace {

namespace fs = std::filesystem;
using namespace tavrel;

constexpr int kHeadshots = 300;
constexpr int kHeadshotBytes = 250 * 1024;
constexpr int kThumbnailBytes = 6 * 1024;
constexpr int kSlides = 100;

void writeFile(const fs::path &file, const std::string &bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

QByteArray readFile(const fs::path &file)
{
    return readWholeFile(file);
}

// Entropy-coded image data does not deflate; random bytes behind the format's magic stand in.
std::string mediaBytes(std::mt19937 &random, int size, std::string_view magic)
{
    std::string bytes(std::size_t(size), '\0');
    for (char &byte : bytes)
        byte = char(random());
    bytes.replace(0, magic.size(), magic);
    return bytes;
}

LayoutElementModel element(const ElementRef &ref, double x, LayoutElementChild child)
{
    LayoutElementModel model;
    model.uid = ref;
    model.xPos = x;
    model.yPos = 100.0;
    model.width = 300.0;
    model.height = 400.0;
    model.child = std::move(child);
    return model;
}

struct Fixture
{
    QTemporaryDir scratch;
    fs::path root = fs::path(scratch.path().toStdString());
    std::shared_ptr<Storage> storage;
    WriteCurrentShowArguments show;
    fs::path ourArchive = root / "out" / "Tonight.tavrel";
    fs::path content = root / "content";     // the unpacked show, for zip
    fs::path zipArchive = root / "out" / "zip6.zip";

    Fixture()
    {
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString((root / "state").string()));
        LoggingManager::initialize();
        storage = waitForResult(Storage::create(root / "tmp"));
        const ShowStoragePaths &active = storage->activeShowPaths();

        std::mt19937 random(7);
        std::vector<TrackRef> tracks;
        for (int i = 0; i < kHeadshots; ++i) {
            const std::string n = std::to_string(i);
            const ImageRef photo{"headshot-" + n + "-9b2f4c1e-3a5d-4e8f-b6a7", ".jpg"};
            writeFile(active.headshots / photo.basename(),
                      mediaBytes(random, kHeadshotBytes, "\xFF\xD8\xFF\xE0"));
            writeFile(active.thumbs / (photo.uid + ".png"),
                      mediaBytes(random, kThumbnailBytes, "\x89PNG\r\n\x1a\n"));

            ActorModel actor;
            actor.ref = ActorRef{"actor-" + n + "-5c7d1f0a-2b4e-4a6c-9d8e"};
            actor.name = "Artist Number " + n;
            actor.headshotRef = photo;
            show.actors.insert(actor.ref, actor);
            show.actorIndex.push_back(ActorIndex{actor.ref});

            const TrackModel track{TrackRef{"track-" + n + "-1e3f5a7c-9b2d-4f6e-8a0c"},
                                   "Role " + n, "role-" + n};
            show.tracks.insert(track.ref, track);
            show.trackRefsByName.insert(track.internalTitle, track.ref);
            show.trackIndex.push_back(TrackIndex{track.ref});
            tracks.push_back(track.ref);
        }
        show.presets.insert(PresetModel::builtIn().uid, PresetModel::builtIn());

        for (int s = 0; s < kSlides; ++s) {
            SlideModel slide;
            slide.uid = "slide-" + std::to_string(s) + "-4d6f8a0c-2e4a-4c6e-8f0a";
            slide.index = s;
            slide.name = "Slide " + std::to_string(s);
            TextElementModel title;
            title.text = "Tonight's performance";
            const ElementRef titleRef = ElementRef::fromSingle(slide.uid + "-title");
            slide.elements.insert(titleRef, element(titleRef, 50.0, title));
            for (int h = 0; h < 3; ++h) {
                const TrackRef &track = tracks[std::size_t((s * 3 + h) % kHeadshots)];
                const ElementRef photoRef =
                    ElementRef::fromSingle(slide.uid + "-photo-" + std::to_string(h));
                slide.elements.insert(photoRef,
                                      element(photoRef, 100.0 + 400.0 * h, HeadshotElementModel{track}));
            }
            show.slides.insert(slide.uid, slide);
        }
        show.manifest.showId = "bench-show";
        show.manifest.fileName = "Tonight";
        show.manifest.fileVersion = kCurrentShowFileVersion;
        show.targetFile = ourArchive;

        // The same content as a plain folder, and zip's archive of it for unzip.
        save();
        waitForResult(decompressShowfile({content, readFile(ourArchive)}));
        runTool("zip", {"-q", "-r", "-6", QString::fromStdString(zipArchive.string()), "."},
                content);
    }

    void save()
    {
        const FileWriteResult result = waitForResult(storage->writeCurrentShowToArchive(show));
        if (!result.success)
            throw std::runtime_error("the save failed");
    }

    void open()
    {
        const QByteArray bytes = readFile(ourArchive);
        if (!waitForResult(storage->validateShowfile(bytes)).isValid)
            throw std::runtime_error("the show file was refused");
        const ImportedShowData data = waitForResult(storage->loadArchivedShowfile(bytes));
        benchmark::DoNotOptimize(data);
    }

    static void runTool(const QString &program, const QStringList &arguments, const fs::path &cwd)
    {
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(cwd.string()));
        process.start(program, arguments);
        if (!process.waitForFinished(600'000) || process.exitCode() != 0)
            throw std::runtime_error(program.toStdString() + " failed: " +
                                     process.readAllStandardError().toStdString());
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

void BM_StorageSave(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        f.save();
    state.counters["archive_MB"] = double(fs::file_size(f.ourArchive)) / 1e6;
}
BENCHMARK(BM_StorageSave)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_Zip6(benchmark::State &state)
{
    Fixture &f = fixture();
    const fs::path target = f.root / "out" / "zip6-bench.zip";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(target);
        state.ResumeTiming();
        Fixture::runTool("zip", {"-q", "-r", "-6", QString::fromStdString(target.string()), "."},
                         f.content);
    }
    state.counters["archive_MB"] = double(fs::file_size(target)) / 1e6;
}
BENCHMARK(BM_Zip6)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Read, validate, unpack into a fresh folder, read the documents and swap in.
void BM_StorageOpen(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        f.open();
}
BENCHMARK(BM_StorageOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_Unzip(benchmark::State &state)
{
    Fixture &f = fixture();
    const fs::path target = f.root / "unzipped";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        state.ResumeTiming();
        Fixture::runTool("unzip", {"-q", "-o", QString::fromStdString(f.zipArchive.string()), "-d",
                                   QString::fromStdString(target.string())},
                         f.root);
    }
}
BENCHMARK(BM_Unzip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

