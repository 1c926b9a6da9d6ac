// A batch import of 50 camera photos of 4000 by 3000 as headshots: each is scaled to 1080 pixels
// high and stored as a JPEG of quality 75, then all get 64-pixel-wide PNG thumbnails. Timed as the
// storage calls the folder import makes, and as the whole action through a real store with the
// scripted window. The same job run by Python's Pillow is the reference.
//
// Then one 100-megapixel photo imported as a slide background and as an image element's picture,
// with the peak memory the import adds to the process.
#include "app/effects/app_store.h"
#include "app/effects/media/headshot_actions.h"
#include "app/store/app_state.h"
#include "bench/support/process_memory.h"
#include "core/image_compressor/compression_config.h"
#include "core/image_compressor/image_compressor.h"
#include "core/image_compressor/image_import.h"
#include "core/image_compressor/thumbnails.h"
#include "core/logging/logging_manager.h"
#include "core/storage/media/storage_media.h"
#include "core/storage/storage.h"
#include "support/fake_clock.h"
#include "support/scripted_services.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentMap>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace {

using tavrel::bench::resetPeak;
using tavrel::bench::residentMib;

namespace fs = std::filesystem;

// Compares ways of importing photos, all fed from source files that are generated once in the
// temporary folder and reused. Each run writes into a folder emptied outside the timed part, so no
// result of an earlier run is left there. The headshot batch goes through the storage calls,
// through a dispatched store action and through a Python child process; the large photo goes
// through the storage calls with the process's memory read around them. The sources must exist
// before the benchmarks start, which main sees to.
constexpr int kPhotos = 50;

// Blocks the caller until the future is done but keeps its events running through a local loop, so
// work that reports back to this thread can go on. An exception held by the future is thrown again
// here.
template <class T> T wait(QFuture<T> future)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        // The watcher gets the finish as a posted event. A future that ends just after this check
        // therefore still quits the loop, and one that has ended by now needs no loop.
        if (!future.isFinished())
            loop.exec();
    }
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

// Photo-like content: gradients, shapes and sensor noise, so the JPEGs have a camera's size.
QByteArray makePhoto(int index)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 4000, 3000);
    // The hue depends on the index, wrapped to the colour circle: photo 10 runs from 370 % 360 =
    // 10 to 520 % 360 = 160.
    gradient.setColorAt(0, QColor::fromHsv((index * 37) % 360, 120, 220));
    gradient.setColorAt(1, QColor::fromHsv((index * 37 + 150) % 360, 200, 90));
    painter.fillRect(image.rect(), gradient);
    // Seeded with the index, so each photo has its own random sequence and gets the same one if it
    // is made again.
    std::mt19937 random(index);
    for (int i = 0; i < 300; ++i) {
        painter.setBrush(QColor::fromHsv(random() % 360, random() % 256, random() % 256));
        painter.drawEllipse(random() % 4000, random() % 3000, 50 + random() % 600,
                            50 + random() % 600);
    }
    // The painter has to let go of the image before its pixels are rewritten directly below.
    painter.end();
    for (int y = 0; y < 3000; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < 4000; ++x) {
            // One offset from -8 to 8 for all three channels, so the noise changes brightness more
            // than colour. The clamp matters at the ends: 250 + 8 = 258 becomes 255, while qRgb
            // alone would keep the low byte and turn it into 2.
            const int n = int(random() % 17) - 8;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255),
                           std::clamp(qBlue(p) + n, 0, 255));
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    writer.write(image);
    return jpeg;
}

// The photos are made once and kept in the temporary folder for later runs.
const std::vector<fs::path> &photos()
{
    // Runs on the first call only; later calls return the same list. Only the files not found on
    // disk are made.
    static const std::vector<fs::path> files = [] {
        const fs::path dir = fs::path(QDir::tempPath().toStdString()) / "tavrel_image_import_bench";
        fs::create_directories(dir / "photos");
        std::vector<fs::path> paths;
        std::vector<int> missing;
        for (int i = 0; i < kPhotos; ++i) {
            // Counting from 100 keeps the names equally long, photo100 to photo149, so sorting by
            // name gives the order of the index. The Python script numbers its artists by sorted
            // name and so matches the numbering of importBatch.
            paths.push_back(dir / "photos" / ("photo" + std::to_string(100 + i) + ".jpg"));
            if (!fs::exists(paths.back()))
                missing.push_back(i);
        }
        // Photos are made in parallel. The list of paths is complete by now and only read, and
        // each call writes a file of its own.
        QtConcurrent::blockingMap(missing, [&](int i) {
            const QByteArray jpeg = makePhoto(i);
            // Written under another name and renamed when complete, so an interrupted run leaves
            // no half photo that the exists check would accept next time. The temporary stream is
            // closed at the end of its statement, before the rename.
            const fs::path part = paths[i].string() + ".part";
            std::ofstream(part, std::ios::binary).write(jpeg.constData(), jpeg.size());
            fs::rename(part, paths[i]);
        });
        return paths;
    }();
    return files;
}

// Deletes the output folder of that name with all it holds and sets it up again with the show's
// subfolders. The Python script relies on this, since it saves into headshots and thumbs without
// creating them.
fs::path freshOutput(const std::string &name)
{
    const fs::path out =
        fs::path(QDir::tempPath().toStdString()) / "tavrel_image_import_bench" / ("out_" + name);
    fs::remove_all(out);
    fs::create_directories(out);
    tavrel::ShowStoragePaths(out).createDirectories();
    return out;
}

// The folder import of the show setup: the photos as headshots of the show in out (one
// compressor for the batch; a photo over 1080 pixels decodes at a reduced scale that still covers
// 1080, then is scaled exactly and encoded), then their thumbnails on one background worker.
void importBatch(const std::vector<fs::path> &sources, const fs::path &out)
{
    const tavrel::StorageMedia media{tavrel::ShowStoragePaths(out)};
    tavrel::OrderedMap<std::string, fs::path> photos;
    for (std::size_t i = 0; i < sources.size(); ++i)
        photos.insert("artist-" + std::to_string(i), sources[i]);
    auto progress = media.addHeadshots(photos);
    // The thumbnails are made from the headshot files, so these have to be finished first.
    wait(progress);
    std::vector<std::string> names;
    std::vector<fs::path> headshots;
    for (const auto &entry : photos) {
        names.push_back(entry.key);
        headshots.push_back(media.show().headshots / (entry.key + ".jpg"));
    }
    // Checked after the wait, when the count of results is final. A batch that falls short throws
    // rather than passing as a fast run.
    if (progress.resultCount() != int(sources.size()))
        throw std::runtime_error("not every photo was imported");
    wait(tavrel::StorageMedia::addThumbnails(names, headshots, out));
}

// Only importBatch is timed; clearing the output of the previous iteration happens while the clock
// is paused.
void BM_ImportHeadshots(benchmark::State &state)
{
    const auto &sources = photos();
    fs::path out;
    for (auto _ : state) {
        state.PauseTiming();
        out = freshOutput("tavrel");
        state.ResumeTiming();
        importBatch(sources, out);
    }
    state.counters["photos"] = kPhotos;
    // The library multiplies the value by the iterations, divides by the measured seconds and
    // inverts the rate. Three iterations in 30 seconds give 150 / 30 = 5 photos a second, and so
    // 0.2 seconds for one.
    state.counters["ms_per_photo"] = benchmark::Counter(
        kPhotos, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The folder import as the artists page starts it: the folder panel answers with the photos'
// folder, the progress dialog and the thumbnail notice are the scripted window's.
void BM_AddActorsFromDirectory(benchmark::State &state)
{
    const auto &sources = photos();
    const fs::path root = fs::path(QDir::tempPath().toStdString()) / "tavrel_image_import_bench";
    // Starts from an empty storage, so a show left by an earlier run is not opened again.
    fs::remove_all(root / "storage");
    std::shared_ptr<tavrel::Storage> storage = wait(tavrel::Storage::create(root / "storage"));
    if (!storage) {
        state.SkipWithError("the storage could not be set up");
        return;
    }
    tavrel::testing::FakeClock clock;
    tavrel::testing::ScriptedServices window(clock);
    tavrel::AppStoreServices services;
    services.clock = &clock;
    services.storage = storage.get();
    // The services keep the addresses of the clock, the storage and this object. All three are
    // declared before the store and so outlive it.
    tavrel::StorageMedia media = tavrel::StorageMedia::of(*storage);
    services.media = &media;
    // Has to come before the services are moved into the store on the next line.
    window.install(services);
    tavrel::AppStore app = tavrel::makeAppStore(std::move(services));
    const tavrel::ShowStoragePaths &show = storage->activeShowPaths();
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied for each iteration, so the count of thumbnails after the import covers this
        // iteration alone.
        for (const fs::path &folder : {show.headshots, show.thumbs}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
        // One answer is queued for each dispatch, because every iteration opens the folder panel
        // anew.
        window.filePanels.queueDirectory(sources.front().parent_path().string());
        state.ResumeTiming();
        app.store->dispatch(tavrel::addActorsFromDirectory());
        // The dispatch returns with work still pending. No event loop runs in main, so the events
        // that carry the work on are handled here until the store counts no pending task.
        while (app.store->tasks().pendingCount() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.PauseTiming();
        // A default-constructed directory iterator is the end, so the distance is the number of
        // entries in the folder.
        const std::size_t thumbs =
            std::distance(fs::directory_iterator(show.thumbs), fs::directory_iterator());
        if (thumbs != sources.size()) {
            // SkipWithError only marks the run as failed; the loop has to be left explicitly.
            state.SkipWithError("not every photo became an artist with its thumbnail");
            break;
        }
        state.ResumeTiming();
    }
    app.store.reset();
    state.counters["photos"] = kPhotos;
    state.counters["ms_per_photo"] = benchmark::Counter(
        kPhotos, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Does the same two passes one photo at a time: all headshots first, then the thumbnails from the
// saved headshots. Orientations 5 to 8 swap width and height, so the target size is worked out for
// the upright picture and turned back for draft, which acts on the stored one. A photo of 4000 by
// 3000 becomes int(1080 * 4000 / 3000) = 1440 by 1080, and its thumbnail 64 by int(0.75 * 64) =
// 48. A photo no higher than 1080 is copied byte for byte.
const char *kPillowScript = R"PY(
import os, sys
from PIL import Image, ImageOps

src, out, mode = sys.argv[1], sys.argv[2], sys.argv[3]
turned = (5, 6, 7, 8)
made = []
for i, name in enumerate(sorted(os.listdir(src))):
    source = os.path.join(src, name)
    target = os.path.join(out, "headshots", "artist-%d.jpg" % i)
    with Image.open(source) as im:
        orientation = im.getexif().get(0x0112, 1)
        w, h = (im.height, im.width) if orientation in turned else im.size
        if h > 1080:
            size = (int(1080 * w / h), 1080)
            if mode == "draft":
                im.draft("RGB", size[::-1] if orientation in turned else size)
            if orientation != 1:
                im = ImageOps.exif_transpose(im)
            im.convert("RGB").resize(size, Image.BOX).save(target, "JPEG", quality=75)
        else:
            with open(source, "rb") as f, open(target, "wb") as g:
                g.write(f.read())
    made.append((target, os.path.join(out, "thumbs", "artist-%d.png" % i)))
for headshot, thumb in made:
    with Image.open(headshot) as im:
        if im.getexif().get(0x0112, 1) != 1:
            im = ImageOps.exif_transpose(im)
        im.resize((64, int(im.height / im.width * 64)), Image.NEAREST).save(thumb, "PNG")
)PY";

// Falls back to whichever python3 the PATH finds. The probe and the timed runs both ask here, so
// the probe tests the interpreter that will be used.
const char *pythonProgram()
{
    return QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// Whether the reference can run at all: Pillow is a package of its own.
bool hasPillow()
{
    QProcess probe;
    probe.start(pythonProgram(), {"-c", "import PIL"});
    // A program that cannot start, or needs over a minute, fails the wait. The exit status comes
    // before the exit code because the code means nothing after a crash.
    return probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

// Runs the script once per iteration in a new process, so the time includes starting Python and
// importing Pillow. The mode is passed on to the script and also names the output folder, which
// keeps the two variants apart.
void runPillow(benchmark::State &state, const char *mode)
{
    // Probed once for the process and shared by both modes.
    static const bool pillow = hasPillow();
    if (!pillow) {
        const std::string message = "Pillow (python3-pil) is not installed for " +
                                    std::string(pythonProgram()) + "; the reference was not run.";
        state.SkipWithError(message.c_str());
        return;
    }
    const auto &sources = photos();
    const fs::path script =
        fs::path(QDir::tempPath().toStdString()) / "tavrel_image_import_bench" / "pillow_import.py";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before Python reads it.
    std::ofstream(script) << kPillowScript;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path out = freshOutput(std::string("pillow_") + mode);
        state.ResumeTiming();
        QProcess python;
        python.start(pythonProgram(),
                     {QString::fromStdString(script.string()),
                      QString::fromStdString(sources.front().parent_path().string()),
                      QString::fromStdString(out.string()), QString::fromLatin1(mode)});
        // Gives up after ten minutes. The script's error output becomes the message of the skipped
        // benchmark.
        if (!python.waitForFinished(600000) || python.exitCode() != 0) {
            state.SkipWithError(
                ("Pillow run failed: " + python.readAllStandardError().toStdString()).c_str());
            return;
        }
    }
    state.counters["photos"] = kPhotos;
    state.counters["ms_per_photo"] = benchmark::Counter(
        kPhotos, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The reference: Pillow decoding every photo whole, as a plain import would.
void BM_ImportHeadshotsPillow(benchmark::State &state)
{
    runPillow(state, "full");
}

// Pillow with its own reduced-scale JPEG decoding (draft), for comparison.
void BM_ImportHeadshotsPillowDraft(benchmark::State &state)
{
    runPillow(state, "draft");
}

// The 4:3 frame of a 100-megapixel camera, made once and kept like the headshot photos.
const fs::path &largePhoto()
{
    static const fs::path file = [] {
        const fs::path path =
            fs::path(QDir::tempPath().toStdString()) / "tavrel_image_import_bench" / "large.jpg";
        if (fs::exists(path))
            return path;
        // 11548 * 8660 is just over 100 million pixels. At 4 bytes each the image takes about 381
        // MiB while it is being made.
        QImage image(11548, 8660, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, image.width(), image.height());
        gradient.setColorAt(0, QColor(40, 90, 160));
        gradient.setColorAt(1, QColor(200, 120, 40));
        painter.fillRect(image.rect(), gradient);
        std::mt19937 random(7);
        for (int i = 0; i < 400; ++i) {
            painter.setBrush(QColor::fromHsv(random() % 360, random() % 256, random() % 256));
            painter.drawEllipse(random() % image.width(), random() % image.height(),
                                100 + random() % 1500, 100 + random() % 1500);
        }
        painter.end();
        // QSaveFile puts the file under its final name only on commit, so a failed write leaves
        // nothing that the exists check above would take for a finished photo.
        QSaveFile out(QString::fromStdString(path.string()));
        QImageWriter writer(&out, "jpeg");
        writer.setQuality(90);
        // The order counts: the device must be open before the writer uses it, and the commit is
        // reached only if the whole image was written.
        if (!out.open(QIODevice::WriteOnly) || !writer.write(image) || !out.commit())
            throw std::runtime_error("could not write the large photo");
        return path;
    }();
    return file;
}

// Times one import per iteration and reports the largest growth of the process's peak memory over
// what it held just before. With 300 MiB before and a peak of 900 MiB the growth is 600.
void runLargeImport(benchmark::State &state, bool background)
{
    const fs::path &source = largePhoto();
    double peakGrowth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path out = freshOutput(background ? "background" : "image");
        const tavrel::StorageMedia media{tavrel::ShowStoragePaths(out)};
        const double before = residentMib("VmRSS:");
        // Without the reset the peak could still come from earlier work, such as painting the
        // large photo or a benchmark that ran before. Where it cannot be reset the figure would
        // mean nothing, so the benchmark is skipped.
        if (!resetPeak()) {
            state.SkipWithError("the peak memory cannot be reset here");
            return;
        }
        state.ResumeTiming();
        if (background)
            wait(media.addBackground("bg", source));
        else
            wait(media.addImage(tavrel::ImageRef{"picture", ".jpg"}, source));
        peakGrowth = std::max(peakGrowth, residentMib("VmHWM:") - before);
    }
    state.counters["peak_growth_mib"] = peakGrowth;
}

// Scaled to 5760 by 4320: decoded at 1/2.
void BM_ImportLargeBackground(benchmark::State &state)
{
    // Half of 11548 by 8660 is 5774 by 4330, which just covers the target; a quarter would be too
    // small.
    runLargeImport(state, true);
}

// Scaled to 1440 by 1080: decoded at 1/8.
void BM_ImportLargeImage(benchmark::State &state)
{
    // An eighth of the photo is about 1443 by 1082, still enough for 1440 by 1080.
    runLargeImport(state, false);
}

// Real time is used because the work runs on other threads or, for Pillow, in another process,
// which the CPU time of the main thread would not show. The fixed three iterations keep the long
// runs bounded.
BENCHMARK(BM_ImportHeadshots)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_AddActorsFromDirectory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImportHeadshotsPillow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImportHeadshotsPillowDraft)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_ImportLargeBackground)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImportLargeImage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

// The application object comes first, since the event loops and QProcess depend on it. Unknown
// arguments end the program before any photo is made.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The media operations log; the log goes beside the bench's files.
    qputenv("XDG_STATE_HOME", QDir::tempPath().toUtf8() + "/tavrel_image_import_bench/state");
    tavrel::LoggingManager::initialize();
    photos(); // made before any timing
    // Must follow photos(), which creates the folder this file is saved in; QSaveFile does not
    // create folders.
    largePhoto();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
