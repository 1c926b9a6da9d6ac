#include "core/slide_export/slide_image_export.h"

#include "core/image_compressor/frame_codec.h"
#include "core/image_compressor/image_codec.h"
#include "core/rendering/pixel_buffers.h"
#include "core/rendering/render_caches.h"
#include "core/rendering/slide_image_source.h"
#include "core/slide_export/slide_file_names.h"

#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

namespace tavrel {

namespace {

using Clock = std::chrono::steady_clock;

// The workers ask for pictures at the same time; the show's source need not allow that, and a
// picture used on many slides is decoded once per export.
class SharedSlideImages final : public SlideImageSource
{
public:
    explicit SharedSlideImages(const SlideImageSource *source) : m_source(source) {}

    QImage loadImage(SlideImageKind kind, const ImageRef &ref) const override
    {
        if (!m_source)
            return {};
        const std::lock_guard lock(m_mutex);
        const auto key = std::make_tuple(kind, ref.uid, ref.ext);
        if (const auto it = m_images.find(key); it != m_images.end())
            return it->second;
        QImage image = m_source->loadImage(kind, ref);
        m_images.emplace(key, image);
        return image;
    }

private:
    const SlideImageSource *m_source;
    mutable std::mutex m_mutex;
    mutable std::map<std::tuple<SlideImageKind, std::string, std::string>, QImage> m_images;
};

std::int64_t nanosecondsSince(Clock::time_point &start)
{
    const Clock::time_point now = Clock::now();
    const auto spent = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start).count();
    start = now;
    return spent;
}

QThreadPool &exportThreads()
{
    static QThreadPool pool;
    static std::once_flag sized;
    std::call_once(sized, [] { pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount())); });
    return pool;
}

// The slides of a show share their pictures and repeat their texts, so the export keeps them as
// drawn at their place: at the export scale a background alone is as large as a frame, hence
// room for a few; a shadow of a line of text is a few megabytes.
RenderCacheLimits exportCacheLimits()
{
    RenderCacheLimits limits;
    limits.placedPictureBytes = std::size_t(512) * 1024 * 1024;
    limits.placedShadowBytes = std::size_t(256) * 1024 * 1024;
    // A text's mask is blurred once for all the bands it crosses.
    limits.blurredMaskBytes = std::size_t(32) * 1024 * 1024;
    return limits;
}

struct ExportRun
{
    explicit ExportRun(SlideExportRequest r, std::shared_ptr<SlideExportTimings> t)
        : request(std::move(r)), timings(std::move(t)), images(request.images),
          written(request.jobs.size(), false)
    {}

    SlideExportRequest request;
    std::shared_ptr<SlideExportTimings> timings;
    SharedSlideImages images;
    RenderCaches caches{exportCacheLimits()};
    // Taken by the first slide that OpenCV shrinks: the workers keep the cores busy already.
    std::once_flag serialOnce;
    std::optional<codec::SerialResizing> serialResizing;
    QPromise<void> promise;
    std::atomic<std::size_t> nextJob{0};
    std::atomic<int> activeWorkers{0};
    int workers = 1;
    // The next of the pieces the workers' first slides paint for the caches (warmPieces).
    std::atomic<std::size_t> nextWarmPiece{0};
    std::atomic_bool failed{false};

    std::mutex mutex; // guards the members below
    std::exception_ptr error;
    std::set<std::string> takenNames;
    std::vector<bool> written;
    std::size_t writtenCount = 0;
    std::size_t firstPending = 0;
};

std::string describe(const SlideExportJob &job)
{
    return "The slide \"" + job.displayName + "\"";
}

std::string systemError(const char *what)
{
    return std::string(what) + ": " + std::generic_category().message(errno);
}

constexpr std::string_view kTemporaryPrefix = ".slide-";
constexpr std::string_view kTemporarySuffix = ".part";
constexpr std::size_t kTemporaryIdLength = 12;

// Whether the name is one createTemporary gives: the prefix, 12 lower-case hex digits, the suffix.
bool isTemporaryName(std::string_view name)
{
    if (name.size() != kTemporaryPrefix.size() + kTemporaryIdLength + kTemporarySuffix.size() ||
        !name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix))
        return false;
    const std::string_view id = name.substr(kTemporaryPrefix.size(), kTemporaryIdLength);
    return std::ranges::all_of(
        id, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Creates a file of a short random name in the folder, for this process alone.
std::pair<std::filesystem::path, int> createTemporary(const std::filesystem::path &directory)
{
    for (;;) {
        const std::filesystem::path candidate =
            directory / (std::string(kTemporaryPrefix) +
                         QUuid::createUuid()
                             .toString(QUuid::Id128)
                             .left(qsizetype(kTemporaryIdLength))
                             .toStdString() +
                         std::string(kTemporarySuffix));
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return {candidate, fd};
        if (errno != EEXIST)
            throw SlideExportError(systemError("The picture could not be created"));
    }
}

void writeFile(const std::filesystem::path &file, const QByteArray &bytes)
{
    // Written beside and renamed into place, so a failed write never leaves half a picture. The
    // file beside has a short name of its own: one named after the picture would not fit where
    // the picture's name is at the file system's limit, and replacing such a picture would fail.
    const auto [temporary, fd] = createTemporary(file.parent_path());
    std::string failure;
    for (qsizetype done = 0; done < bytes.size() && failure.empty();) {
        const ssize_t written =
            ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (written > 0)
            done += written;
        else if (written == 0 || errno != EINTR)
            failure = systemError("The picture could not be written");
    }
    if (failure.empty() && ::fsync(fd) != 0)
        failure = systemError("The picture could not be written");
    if (::close(fd) != 0 && failure.empty())
        failure = systemError("The picture could not be written");
    if (failure.empty() && ::rename(temporary.c_str(), file.c_str()) != 0)
        failure = systemError("The picture could not be put in place");
    if (!failure.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw SlideExportError(failure);
    }
}

// Whether a frame of this size is shrunk by the export's own averaging, which reads it in place.
bool shrinksByQuarters(const SlideExportRequest &request, QSize frameSize)
{
    return request.interpolation == ImageInterpolationType::average &&
           frameSize == request.outputSize * 4;
}

// Shrinks and encodes the frame. An opaque frame's premultiplied pixels are its straight ones,
// and the resampler treats the four channels alike: the frame is shrunk as painted and encoded
// from its own byte order. Any other frame is made straight RGBA first, as its shrinking needs.
QByteArray encodeFrame(ExportRun &run, QImage &frame, QByteArray &shrunk, Clock::time_point &mark)
{
    const SlideExportRequest &request = run.request;
    const QSize size = request.outputSize;
    bool opaque = false;
    bool shrinkDone = false;
    if (shrinksByQuarters(request, frame.size())) {
        shrunk.resize(qsizetype(size.width()) * size.height() * 4);
        opaque = codec::shrinkQuarter(frame.constBits(), frame.bytesPerLine(), size,
                                      reinterpret_cast<uchar *>(shrunk.data()));
        shrinkDone = opaque;
    } else {
        opaque = isEveryPixelOpaque(frame);
    }
    if (!shrinkDone) {
        std::call_once(run.serialOnce, [&run] { run.serialResizing.emplace(); });
        if (!opaque)
            toStraightRgba8888(frame);
        const QByteArray pixels = QByteArray::fromRawData(
            reinterpret_cast<const char *>(frame.constBits()), frame.sizeInBytes());
        shrunk = codec::resizeRgba(pixels, frame.size(), size,
                                   codec::resamplingFor(request.interpolation));
        if (!opaque)
            frame.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied); // painted over next
    }
    run.timings->shrinkNs += nanosecondsSince(mark);
    if (!opaque)
        return codec::encodeRgba(shrunk, size, ImageType::jpeg, request.quality);
    return codec::encodeOpaqueBgraJpeg(reinterpret_cast<const uchar *>(shrunk.constData()),
                                       qsizetype(size.width()) * 4, size, request.quality);
}

// Rows of the frame painted and shrunk at a time: a band of an export frame is 3.7 MB, which
// stays in the processor's cache from its painting to its shrinking, where a whole frame goes
// out to memory and back twice. Bands are a multiple of 4 rows, as each shrinks to whole output
// rows, and higher where a turned element stands.
constexpr int kBandRows = 120;

// What a worker paints over and writes over for every slide, so no slide pays for fresh pages.
struct WorkerBuffers
{
    QImage frame;
    // As wide as the frame, as high as the highest band yet.
    QImage band;
    // A band shrunk, on its way to the encoder.
    QByteArray shrunkBand;
    // The whole frame shrunk, when it is not painted in bands.
    QByteArray shrunk;
};

// A band of the frame in the worker's band buffer, as tall as the rows from `top` to `end`; null
// when there is no memory for it.
QImage bandImage(WorkerBuffers &buffers, int width, int rows)
{
    if (buffers.band.width() != width || buffers.band.height() < rows)
        buffers.band = allocateImage(width, rows, QImage::Format_ARGB32_Premultiplied);
    if (buffers.band.isNull())
        return {};
    return QImage(buffers.band.bits(), width, rows, buffers.band.bytesPerLine(),
                  QImage::Format_ARGB32_Premultiplied);
}

// Paints pieces of the frame (PlayerFrameBands::warmPieces) for what the caches keep, before the
// frame is painted from its top: each piece is claimed from the counter the workers' first slides
// share, until every piece is claimed. The first slides need the same entries in the same order;
// painted top to bottom together, all but one would wait for each, and a band that holds much of
// the slide would be made by one alone.
void warmPieces(ExportRun &run, const PlayerFrameBands &bands, const std::vector<int> &tops,
                WorkerBuffers &buffers)
{
    const std::vector<FramePiece> pieces = bands.warmPieces(tops);
    for (std::size_t i = run.nextWarmPiece++; i < pieces.size(); i = run.nextWarmPiece++) {
        QImage band =
            bandImage(buffers, bands.frameSize().width(), pieces[i].endRow - pieces[i].firstRow);
        if (band.isNull())
            return;
        bands.paintPiece(pieces[i], band);
    }
}

// Paints the frame a band at a time, each band shrunk by quarters and its rows encoded at once,
// so neither the frame nor its shrunk picture is ever whole in memory. Nothing when a band is not
// opaque, as such a frame is shrunk as a whole once its pixels are made straight (encodeFrame),
// or when there is no memory for a band.
std::optional<QByteArray> paintInBands(ExportRun &run, const PlayerFrameBands &bands,
                                       WorkerBuffers &buffers, bool warm, Clock::time_point &mark)
{
    const QSize size = run.request.outputSize;
    const QSize frameSize = bands.frameSize();
    const qsizetype outStride = qsizetype(size.width()) * 4;
    // Where each band starts: kBandRows apart, longer where a band may not end.
    std::vector<int> tops;
    for (int top = 0; top < frameSize.height(); top = bands.bandEnd(top, kBandRows, 4))
        tops.push_back(top);
    std::int64_t renderNs = 0;
    if (warm) {
        warmPieces(run, bands, tops, buffers);
        renderNs += nanosecondsSince(mark);
    }
    codec::OpaqueBgraJpegEncoder encoder(size, run.request.quality);
    std::int64_t shrinkNs = 0;
    std::int64_t encodeNs = nanosecondsSince(mark);
    bool done = true;
    for (std::size_t i = 0; i < tops.size() && done; ++i) {
        const int top = tops[i];
        const int rows = (i + 1 < tops.size() ? tops[i + 1] : frameSize.height()) - top;
        QImage band = bandImage(buffers, frameSize.width(), rows);
        if (band.isNull())
            return std::nullopt;
        bands.paint(top, band);
        renderNs += nanosecondsSince(mark);
        const int outRows = rows / 4;
        buffers.shrunkBand.resize(outStride * outRows);
        auto *const out = reinterpret_cast<uchar *>(buffers.shrunkBand.data());
        done = codec::shrinkQuarter(band.constBits(), band.bytesPerLine(),
                                    QSize(size.width(), outRows), out);
        shrinkNs += nanosecondsSince(mark);
        if (done)
            encoder.write(out, outStride, outRows);
        encodeNs += nanosecondsSince(mark);
    }
    std::optional<QByteArray> jpeg;
    if (done)
        jpeg = encoder.finish();
    run.timings->renderNs += renderNs;
    run.timings->shrinkNs += shrinkNs;
    run.timings->encodeNs += encodeNs + nanosecondsSince(mark);
    return jpeg;
}

QByteArray paintAndEncode(ExportRun &run, const SlideExportJob &job, const Player &player,
                          WorkerBuffers &buffers, bool warm, Clock::time_point &mark)
{
    const SlideExportRequest &request = run.request;
    if (request.interpolation == ImageInterpolationType::average) {
        const PlayerFrameBands bands(player, &run.images, {}, &run.caches);
        if (shrinksByQuarters(request, bands.frameSize())) {
            if (std::optional<QByteArray> jpeg = paintInBands(run, bands, buffers, warm, mark))
                return *std::move(jpeg);
        }
    }
    buffers.frame =
        renderPlayerFrame(player, &run.images, {}, std::move(buffers.frame), &run.caches);
    if (buffers.frame.isNull())
        throw SlideExportError(describe(job) + " could not be rendered: no memory for a frame of " +
                               std::to_string(int(request.player.renderSize.width())) + " by " +
                               std::to_string(int(request.player.renderSize.height())) + ".");
    run.timings->renderNs += nanosecondsSince(mark);
    return encodeFrame(run, buffers.frame, buffers.shrunk, mark);
}

// `first` for the worker's first slide, which starts by making its share of what the caches keep.
void exportOne(ExportRun &run, const SlideExportJob &job, Player &player, WorkerBuffers &buffers,
               bool first)
{
    const SlideExportRequest &request = run.request;
    const Clock::time_point start = Clock::now();
    Clock::time_point mark = start;
    player.currentSlideId = job.slideUid;
    const QByteArray jpeg =
        paintAndEncode(run, job, player, buffers, first && run.workers > 1, mark);
    run.timings->encodeNs += nanosecondsSince(mark);

    std::string name;
    {
        const std::lock_guard lock(run.mutex);
        name = chooseSlideImageFileName(request.directory, job.fileBaseName,
                                        request.overwriteExisting, run.takenNames);
        run.takenNames.insert(name);
    }
    const std::filesystem::path file = request.directory / name;
    try {
        writeFile(file, jpeg);
    } catch (const SlideExportError &error) {
        throw SlideExportError(describe(job) + " could not be written to " + file.string() + ": " +
                               error.what());
    }
    run.timings->writeNs += nanosecondsSince(mark);
    const std::lock_guard lock(run.timings->slidesMutex);
    run.timings->slides.push_back(
        {first, std::chrono::duration_cast<std::chrono::nanoseconds>(mark - start).count()});
}

void markWritten(ExportRun &run, std::size_t position)
{
    const std::lock_guard lock(run.mutex);
    run.written[position] = true;
    ++run.writtenCount;
    while (run.firstPending < run.written.size() && run.written[run.firstPending])
        ++run.firstPending;
    const std::vector<SlideExportJob> &jobs = run.request.jobs;
    const std::string &showing = jobs[std::min(run.firstPending, jobs.size() - 1)].displayName;
    run.promise.setProgressValueAndText(int(run.writtenCount), QString::fromStdString(showing));
}

void fail(ExportRun &run, std::exception_ptr error)
{
    const std::lock_guard lock(run.mutex);
    if (!run.error)
        run.error = std::move(error);
    run.failed = true;
}

void finishRun(ExportRun &run)
{
    std::exception_ptr error;
    {
        const std::lock_guard lock(run.mutex);
        error = run.error;
    }
    if (error)
        run.promise.setException(error);
    run.promise.finish();
}

void work(const std::shared_ptr<ExportRun> &run)
{
    Player player = run->request.player;
    WorkerBuffers buffers;
    for (bool first = true;; first = false) {
        if (run->failed || run->promise.isCanceled())
            break;
        const std::size_t position = run->nextJob++;
        if (position >= run->request.jobs.size())
            break;
        const SlideExportJob &job = run->request.jobs[position];
        try {
            exportOne(*run, job, player, buffers, first);
            markWritten(*run, position);
        } catch (const SlideExportError &) {
            fail(*run, std::current_exception());
        } catch (const std::exception &error) {
            fail(*run, std::make_exception_ptr(SlideExportError(
                           describe(job) + " could not be exported: " + error.what())));
        } catch (...) {
            fail(*run, std::make_exception_ptr(
                           SlideExportError(describe(job) + " could not be exported.")));
        }
    }
    buffers = {};
    if (--run->activeWorkers == 0)
        finishRun(*run);
}

} // namespace

std::size_t removeLeftoverSlideTemporaries(const std::filesystem::path &directory)
{
    std::error_code ec;
    std::vector<std::filesystem::path> leftovers;
    for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code statusError;
        if (isTemporaryName(it->path().filename().native()) &&
            std::filesystem::is_regular_file(it->symlink_status(statusError)))
            leftovers.push_back(it->path());
    }
    std::size_t removed = 0;
    for (const std::filesystem::path &file : leftovers) {
        std::error_code removeError;
        if (std::filesystem::remove(file, removeError))
            ++removed;
    }
    return removed;
}

QFuture<void> exportSlideImages(SlideExportRequest request,
                                std::shared_ptr<SlideExportTimings> timings)
{
    if (!timings)
        timings = std::make_shared<SlideExportTimings>();
    auto run = std::make_shared<ExportRun>(std::move(request), std::move(timings));
    QFuture<void> future = run->promise.future();
    run->promise.start();
    const std::vector<SlideExportJob> &jobs = run->request.jobs;
    run->promise.setProgressRange(0, int(jobs.size()));
    if (jobs.empty()) {
        run->promise.finish();
        return future;
    }
    run->promise.setProgressValueAndText(0, QString::fromStdString(jobs.front().displayName));
    // The program runs one export at a time (its progress dialog covers the buttons that start
    // one), so the temporaries in the folder now are an earlier export's, cut off by its end.
    removeLeftoverSlideTemporaries(run->request.directory);

    // A slide per core by default: each worker paints, shrinks and encodes its own slides.
    const int wanted = run->request.parallelSlides > 0 ? run->request.parallelSlides
                                                       : std::max(1, QThread::idealThreadCount());
    const int workers = std::clamp(wanted, 1, int(jobs.size()));
    run->activeWorkers = workers;
    run->workers = workers;
    for (int i = 0; i < workers; ++i)
        exportThreads().start([run] { work(run); });
    return future;
}

} // namespace tavrel
