#include "core/storage/media/storage_media.h"

#include "core/async/background_work.h"
#include "core/async/future_task.h"
#include "core/image_compressor/compression_config.h"
#include "core/image_compressor/image_codec.h"
#include "core/image_compressor/image_compressor.h"
#include "core/image_compressor/image_import.h"
#include "core/image_compressor/image_processing_error.h"
#include "core/image_compressor/thumbnails.h"
#include "core/logging/logging_manager.h"
#include "core/storage/file_io.h"
#include "core/storage/storage.h"
#include "core/storage/storage_exception.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tavrel {

namespace {

const Logger &mediaLog()
{
    return LoggingManager::instance().storage();
}

// Names of media files come from the caller and from show files anyone can craft: only a plain
// file-name part may become one.
std::string mediaFileName(const std::string &uid, const std::string &ext)
{
    if (uid.empty() || !isSafeMediaUid(uid) || !isSafeMediaExt(ext))
        throw StorageException("\"" + uid + ext + "\" is not a valid name for a media file.");
    return uid + ext;
}

// Written under a temporary name beside the target and renamed over it, so a failed or
// interrupted write never leaves a partial file under a name that a record may hold.
void writeFileAtomically(const fs::path &file, const QByteArray &bytes)
{
    fs::path temporary = file;
    temporary += ".part";
    try {
        writeWholeFile(temporary, std::string_view(bytes.constData(), std::size_t(bytes.size())));
        fs::rename(temporary, file);
    } catch (...) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
}

QFuture<QByteArray> readInBackground(fs::path file)
{
    return runInBackground([file = std::move(file)] { return readWholeFile(file); });
}

QFuture<void> writeInBackground(fs::path file, QByteArray bytes)
{
    return runInBackground(
        [file = std::move(file), bytes = std::move(bytes)] { writeFileAtomically(file, bytes); });
}

// Removes the files in order, each only when it exists; stops at the first failure.
QFuture<void> removeInBackground(std::vector<fs::path> files)
{
    return runInBackground([files = std::move(files)] {
        for (const fs::path &file : files) {
            std::error_code ec;
            const auto status = fs::symlink_status(file, ec);
            if (ec || !fs::exists(status))
                continue;
            fs::remove(file);
        }
    });
}

bool sourceExists(const fs::path &source)
{
    std::error_code ec;
    return fs::exists(source, ec);
}

int headshotMaxHeight()
{
    return CompressionConfig::instance().headshotMaxHeight;
}

// The bytes to store for a headshot: the photo's own, or a 1080-pixel-high JPEG of it.
FutureTask<QByteArray> headshotBytes(ImageCompressor &compressor, QByteArray bytes)
{
    const DecodeResult decoded =
        co_await awaited(compressor.decodeImage(bytes, headshotDecodeOptions()));
    if (!decoded.success)
        throw decodingFailure(decoded, "Failed to decode image.");
    if (decoded.originalHeight > headshotMaxHeight())
        co_return co_await awaited(maybeCompressHeadshot(compressor, decoded));
    co_return bytes;
}

// Stores the photo under target and writes its thumbnail, with a compressor that runs.
FutureTask<void> storeHeadshot(ImageCompressor &compressor, fs::path source, fs::path target,
                               fs::path thumbnail)
{
    if (!sourceExists(source))
        throw StorageException("Source Photo File does not exist");
    QByteArray bytes = co_await awaited(readInBackground(source));
    bytes = co_await awaited(headshotBytes(compressor, std::move(bytes)));
    co_await awaited(writeInBackground(target, std::move(bytes)));
    co_await awaited(createThumbnail(target, thumbnail));
}

// The compressor is spun down on every path, also after a failure (the import helpers may have
// spun it down already; a second spinDown is harmless).
FutureTask<fs::path> addHeadshotTask(ShowStoragePaths show, std::string uid, fs::path source)
{
    mediaLog().info("Adding headshot from " + source.string());
    const std::string ext = CompressionConfig::instance().headshotExtension;
    const fs::path target = show.headshots / mediaFileName(uid, ext);
    auto compressor = std::make_unique<ImageCompressor>();
    co_await awaited(compressor->spinUp());
    std::exception_ptr failure;
    try {
        co_await awaited(storeHeadshot(*compressor, source, target, show.thumbs / uid));
    } catch (...) {
        failure = std::current_exception();
    }
    co_await awaited(compressor->spinDown());
    if (failure)
        std::rethrow_exception(failure);
    co_return target;
}

// What a batch worker did with one photo.
enum class BatchOutcome { stored, failed, missing, stopped };

// The workers of one folder import. The flag is declared first so that it outlives the pool,
// whose destruction waits for the jobs that read it.
struct HeadshotBatch
{
    std::atomic_bool stop = false;
    QThreadPool pool;
};

// The same scaling and encoding as the compressor's, on the calling thread.
QByteArray encodeHeadshot(const DecodeResult &decoded)
{
    const ImageOutputParameters parameters = headshotOutputParameters(decoded);
    const QSize source(decoded.width, decoded.height);
    const QSize target = codec::targetSize(source, parameters.size.width, parameters.size.height);
    const QByteArray pixels =
        target == source ? decoded.bytes
                         : codec::resizeRgba(decoded.bytes, source, target,
                                             codec::resamplingFor(parameters.interpolation));
    return codec::encodeRgba(pixels, target, parameters.imageType, parameters.quality);
}

// One photo of a batch, on a worker: read, decoded at the reduced scale that still covers 1080
// pixels, scaled, encoded and written, so a worker holds the pixels of one photo at a time. A
// photo that cannot be read, decoded or encoded fails alone; a failed write throws.
BatchOutcome storeBatchPhoto(const std::atomic_bool &stop, const fs::path &source,
                             const fs::path &target)
{
    if (stop)
        return BatchOutcome::stopped;
    if (!sourceExists(source))
        return BatchOutcome::missing;
    QByteArray bytes;
    try {
        bytes = readWholeFile(source);
    } catch (const std::exception &) {
        // Gone since the listing: passed over like a photo missing from the start.
        return sourceExists(source) ? BatchOutcome::failed : BatchOutcome::missing;
    }
    if (const DecodeResult decoded = codec::decodeImageBytes(bytes, headshotDecodeOptions());
        !decoded.success) {
        return BatchOutcome::failed;
    } else if (decoded.originalHeight > headshotMaxHeight()) {
        try {
            bytes = encodeHeadshot(decoded);
        } catch (const std::exception &) {
            return BatchOutcome::failed;
        }
    }
    if (stop)
        return BatchOutcome::stopped;
    writeFileAtomically(target, bytes);
    return BatchOutcome::stored;
}

// The photos go to a bounded pool in map order and their events come out in map order as they
// are ready. After a write failure the jobs not yet started are dropped and the ones running are
// waited for, so nothing is written once the sequence has ended.
FutureTask<void> addHeadshotsTask(ShowStoragePaths show, OrderedMap<std::string, fs::path> photos,
                                  std::shared_ptr<QPromise<HeadshotProgress>> progress)
{
    const std::string ext = CompressionConfig::instance().headshotExtension;
    const int total = int(photos.size());
    std::exception_ptr failure;
    struct Entry
    {
        std::string uid;
        fs::path source;
        fs::path target;
    };
    std::vector<Entry> entries;
    try {
        for (const auto &[uid, sourcePtr] : photos)
            entries.push_back({uid, *sourcePtr, show.headshots / mediaFileName(uid, ext)});
    } catch (...) {
        failure = std::current_exception();
    }
    auto batch = std::make_unique<HeadshotBatch>();
    batch->pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, std::max(total, 1)));
    std::vector<QFuture<BatchOutcome>> outcomes;
    if (!failure) {
        const std::atomic_bool *stop = &batch->stop;
        for (const Entry &entry : entries)
            outcomes.push_back(
                runInQueue(batch->pool, [stop, source = entry.source, target = entry.target] {
                    return storeBatchPhoto(*stop, source, target);
                }));
    }
    int done = 0;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        BatchOutcome outcome = BatchOutcome::stopped;
        try {
            outcome = co_await awaited(outcomes[i]);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
            batch->stop = true;
        }
        if (failure || outcome == BatchOutcome::missing || outcome == BatchOutcome::stopped)
            continue;
        std::optional<HeadshotProcessingError> error;
        if (outcome == BatchOutcome::failed)
            error = HeadshotProcessingError{entries[i].uid, entries[i].source.string()};
        progress->addResult(HeadshotProgress{++done, total, std::move(error)});
    }
    if (failure)
        progress->setException(failure);
    progress->finish();
}

FutureTask<void> deleteHeadshotTask(ShowStoragePaths show, ImageRef ref)
{
    mediaLog().info("Deleting Headshot " + ref.uid);
    if (ref.uid.empty())
        co_return;
    const std::string name = mediaFileName(ref.uid, ref.ext);
    // The thumbnail first: a headshot without its thumbnail still saves, the reverse would not.
    std::vector<fs::path> files;
    files.push_back(show.thumbs / mediaFileName(ref.uid, ".png"));
    files.push_back(show.headshots / name);
    co_await awaited(removeInBackground(std::move(files)));
}

FutureTask<void> updateHeadshotTask(ShowStoragePaths show, ImageRef oldRef, std::string newUid,
                                    fs::path source)
{
    mediaLog().info("Updating headshot " + oldRef.uid + " to " + newUid);
    co_await awaited(addHeadshotTask(show, newUid, source));
    // The same uid names the file just written.
    if (oldRef.uid == newUid && oldRef.ext == CompressionConfig::instance().headshotExtension)
        co_return;
    std::optional<std::string> leftOver;
    try {
        co_await awaited(deleteHeadshotTask(show, oldRef));
    } catch (const std::exception &error) {
        leftOver = error.what();
    }
    if (leftOver)
        mediaLog().warning("The previous headshot " + oldRef.uid +
                               " could not be deleted; the new one is in place.",
                           *leftOver);
}

FutureTask<QByteArray> readAndCompress(ImageCompressor &compressor, fs::path source, int maxHeight,
                                       int maxWidth, ImageType type)
{
    QByteArray original = co_await awaited(readInBackground(source));
    co_return co_await awaited(
        maybeCompressImage(compressor, maxHeight, maxWidth, type, std::move(original)));
}

// A picture scaled to its limits and written under target.
FutureTask<fs::path> addPictureTask(fs::path source, fs::path target, int maxHeight, int maxWidth,
                                    ImageType type)
{
    auto compressor = std::make_unique<ImageCompressor>();
    co_await awaited(compressor->spinUp());
    std::exception_ptr failure;
    QByteArray bytes;
    try {
        bytes = co_await awaited(readAndCompress(*compressor, source, maxHeight, maxWidth, type));
    } catch (...) {
        failure = std::current_exception();
    }
    co_await awaited(compressor->spinDown());
    if (failure)
        std::rethrow_exception(failure);
    co_await awaited(writeInBackground(target, bytes));
    co_return target;
}

FutureTask<fs::path> addBackgroundTask(ShowStoragePaths show, std::string uid, fs::path source)
{
    mediaLog().info("Adding background from " + source.string());
    const CompressionConfig config = CompressionConfig::instance();
    const fs::path target = show.backgrounds / mediaFileName(uid, config.backgroundExtension);
    if (!sourceExists(source))
        throw StorageException("Source Background File does not exist");
    co_return co_await awaited(
        addPictureTask(source, target, config.backgroundMaxHeight, config.backgroundMaxWidth,
                       ImageOutputParameters::determineImageType(config.backgroundExtension)));
}

FutureTask<fs::path> addImageTask(ShowStoragePaths show, ImageRef ref, fs::path source)
{
    mediaLog().info("Adding Image from " + source.string());
    const CompressionConfig config = CompressionConfig::instance();
    const fs::path target = show.images / mediaFileName(ref.uid, ref.ext);
    if (!sourceExists(source))
        throw StorageException("Source Image File does not exist");
    co_return co_await awaited(addPictureTask(source, target, config.imageMaxHeight,
                                              config.imageMaxWidth,
                                              ImageOutputParameters::determineImageType(ref.ext)));
}

FutureTask<fs::path> addFontTask(ShowStoragePaths show, std::string uid, fs::path source)
{
    LoggingManager::instance().server().info("Adding font from " + source.string());
    if (!sourceExists(source))
        throw StorageException("Source Font file does not exist");
    const fs::path target = show.fonts / mediaFileName(uid, source.extension().string());
    const QByteArray bytes = co_await awaited(readInBackground(source));
    co_await awaited(writeInBackground(target, bytes));
    co_return target;
}

FutureTask<void> deleteFileTask(std::string message, fs::path folder, std::string uid,
                                std::string ext)
{
    mediaLog().info(message);
    if (uid.empty())
        co_return;
    std::vector<fs::path> files;
    files.push_back(folder / mediaFileName(uid, ext));
    co_await awaited(removeInBackground(std::move(files)));
}

FutureTask<void> addThumbnailsTask(std::vector<std::string> names,
                                   std::vector<fs::path> sourceFiles, fs::path showDirectory)
{
    const ShowStoragePaths show(std::move(showDirectory));
    std::vector<fs::path> targets;
    targets.reserve(names.size());
    for (const std::string &name : names)
        targets.push_back(show.thumbs / mediaFileName(name, ""));
    co_await awaited(createThumbnails(sourceFiles, targets));
}

} // namespace

StorageMedia::StorageMedia(ShowStoragePaths show) : m_show(std::move(show)) {}

StorageMedia StorageMedia::of(const Storage &storage)
{
    return StorageMedia(storage.activeShowPaths());
}

QFuture<fs::path> StorageMedia::addHeadshot(std::string uid, fs::path sourcePath) const
{
    return addHeadshotTask(m_show, std::move(uid), std::move(sourcePath));
}

QFuture<HeadshotProgress> StorageMedia::addHeadshots(OrderedMap<std::string, fs::path> photos) const
{
    auto progress = std::make_shared<QPromise<HeadshotProgress>>();
    progress->start();
    QFuture<HeadshotProgress> events = progress->future();
    addHeadshotsTask(m_show, std::move(photos), progress);
    return events;
}

QFuture<void> StorageMedia::updateHeadshot(ImageRef oldRef, std::string newUid,
                                           fs::path sourceFile) const
{
    return updateHeadshotTask(m_show, std::move(oldRef), std::move(newUid), std::move(sourceFile));
}

QFuture<void> StorageMedia::deleteHeadshot(ImageRef ref) const
{
    return deleteHeadshotTask(m_show, std::move(ref));
}

QFuture<fs::path> StorageMedia::addBackground(std::string uid, fs::path sourcePath) const
{
    return addBackgroundTask(m_show, std::move(uid), std::move(sourcePath));
}

QFuture<void> StorageMedia::deleteBackground(ImageRef ref) const
{
    return deleteFileTask("Deleting background " + ref.uid, m_show.backgrounds, ref.uid, ref.ext);
}

QFuture<fs::path> StorageMedia::addImage(ImageRef ref, fs::path sourcePath) const
{
    return addImageTask(m_show, std::move(ref), std::move(sourcePath));
}

QFuture<fs::path> StorageMedia::addFont(std::string uid, fs::path sourcePath) const
{
    return addFontTask(m_show, std::move(uid), std::move(sourcePath));
}

QFuture<void> StorageMedia::deleteFont(FontRef ref) const
{
    return deleteFileTask("Deleting Font " + ref.uid, m_show.fonts, ref.uid, ref.ext);
}

QFuture<void> StorageMedia::addThumbnails(std::vector<std::string> names,
                                          std::vector<fs::path> sourceFiles, fs::path showDirectory)
{
    return addThumbnailsTask(std::move(names), std::move(sourceFiles), std::move(showDirectory));
}

} // namespace tavrel
