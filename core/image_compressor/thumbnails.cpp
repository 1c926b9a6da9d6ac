/*
 * Makes PNG thumbnails in two stages: a background worker reads, decodes and scales, then a
 * continuation on the application object's thread encodes and writes the file. Between the stages
 * a failure travels as text in a ThumbnailPicture; the continuation turns it into an exception,
 * which the returned future carries. The batch form runs the single-file worker in a loop and
 * pairs pictures with targets by index, so the order of the results matters.
 */
#include "core/image_compressor/thumbnails.h"

#include "core/async/background_work.h"
#include "core/files/commit_whole.h"
#include "core/image_compressor/compression_config.h"
#include "core/image_compressor/image_codec.h"
#include "core/image_compressor/image_processing_error.h"

#include <QCoreApplication>
#include <QFile>
#include <QPromise>
#include <QSaveFile>

#include <cmath>
#include <stdexcept>
#include <system_error>

namespace tavrel {
namespace {

QString toQString(const std::filesystem::path &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

ThumbnailPicture thumbnailFailure(std::string error)
{
    ThumbnailPicture picture;
    picture.error = std::move(error);
    return picture;
}

void writeThumbnail(const ThumbnailPicture &picture, const std::filesystem::path &target)
{
    std::filesystem::path file = target;
    // Appended, not swapped for an existing extension: a target "a.jpg" gives "a.jpg.png".
    file += ".png";
    const QByteArray png =
        codec::encodeRgba(picture.bytes, QSize(picture.width, picture.height), ImageType::png, 100);
    // Written under a temporary name and renamed, so a failed write leaves no half thumbnail.
    QSaveFile out(toQString(file));
    // The order matters: the commit is reached only after every byte was accepted. On an earlier
    // failure the QSaveFile is destroyed uncommitted, which drops the temporary file and leaves an
    // existing thumbnail as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(png) != png.size() || !commitWhole(out))
        throw std::filesystem::filesystem_error("Could not write the thumbnail: " +
                                                    out.errorString().toStdString(),
                                                file, std::make_error_code(std::errc::io_error));
}

template <class T> QFuture<T> failedFuture(std::exception_ptr error)
{
    // The promise must be finished before it goes out of scope, since a QPromise destroyed
    // unfinished cancels its future.
    QPromise<T> promise;
    promise.start();
    promise.setException(error);
    promise.finish();
    return promise.future();
}

} // namespace

ThumbnailPicture decodeIsolate(const DecodeParam &param)
{
    const std::string name = param.file.string();
    QFile file(toQString(param.file));
    if (!file.open(QIODevice::ReadOnly))
        return thumbnailFailure("Could not read " + name + ": " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    // readAll() cannot report a failure itself and may return only part of the file, so the error
    // state is checked before the bytes are used.
    if (file.error() != QFileDevice::NoError)
        return thumbnailFailure("Could not read " + name + ": " + file.errorString().toStdString());
    file.close();

    // A large JPEG decodes at 1/2 to 1/8 of its size, still at least as wide as the thumbnail.
    const DecodeResult decoded =
        codec::decodeImageBytes(bytes, DecodeOptions{kThumbnailWidth, std::nullopt});
    if (!decoded.success)
        return thumbnailFailure(name + " does not decode as a picture.");

    // The height follows the picture's own proportions, not those of a reduced decode.
    const double aspect = double(decoded.originalHeight) / decoded.originalWidth;
    // A 4000 by 3000 picture has aspect 0.75 and gives 64 by 48. A 10000 by 100 strip gives 0.64,
    // which truncates to 0, so the height is raised to 1.
    const QSize target(kThumbnailWidth,
                       std::max(1, static_cast<int>(std::trunc(aspect * kThumbnailWidth))));
    // A scaling error becomes a failed picture here, so in a batch the remaining files still get
    // their turn.
    try {
        ThumbnailPicture picture;
        picture.success = true;
        picture.width = target.width();
        picture.height = target.height();
        const QSize source(decoded.width, decoded.height);
        picture.bytes = source == target ? decoded.bytes
                                         : codec::resizeRgba(decoded.bytes, source, target,
                                                             codec::Resampling::nearest);
        return picture;
    } catch (const std::exception &error) {
        return thumbnailFailure("Could not scale " + name + ": " + error.what());
    }
}

std::vector<ThumbnailPicture> multiDecodeIsolate(const MultiDecodeParam &param)
{
    std::vector<ThumbnailPicture> pictures;
    pictures.reserve(param.files.size());
    // Failures are kept in the list too, so index i always belongs to file i; createThumbnails
    // relies on this to find the target.
    for (const auto &file : param.files)
        pictures.push_back(decodeIsolate(DecodeParam{file}));
    return pictures;
}

QFuture<void> createThumbnail(const std::filesystem::path &file,
                              const std::filesystem::path &target)
{
    // The path and the target are captured by value because the work runs after this call has
    // returned and the caller's references may be gone.
    return runInBackground([param = DecodeParam{file}] { return decodeIsolate(param); })
        .then(QCoreApplication::instance(), [target](const ThumbnailPicture &picture) {
            if (!picture.success)
                throw ImageProcessingError(picture.error);
            writeThumbnail(picture, target);
        });
}

QFuture<void> createThumbnails(const std::vector<std::filesystem::path> &files,
                               const std::vector<std::filesystem::path> &targets)
{
    // Checked before any work starts, because the continuation indexes targets by picture. The
    // error arrives through the future, like the other failures.
    if (files.size() != targets.size())
        return failedFuture<void>(std::make_exception_ptr(std::invalid_argument(
            "Thumbnails need one target per file: " + std::to_string(files.size()) + " files, " +
            std::to_string(targets.size()) + " targets.")));
    return runInBackground([param = MultiDecodeParam{files}] { return multiDecodeIsolate(param); })
        .then(QCoreApplication::instance(),
              [targets](const std::vector<ThumbnailPicture> &pictures) {
                  std::vector<std::string> failures;
                  // An exception from writeThumbnail leaves this loop at once: thumbnails already
                  // written stay on disk, later ones are not written, and the decode failures
                  // gathered so far go unreported.
                  for (std::size_t i = 0; i < pictures.size(); ++i) {
                      if (pictures[i].success)
                          writeThumbnail(pictures[i], targets[i]);
                      else
                          failures.push_back(pictures[i].error);
                  }
                  if (failures.empty())
                      return;
                  // Reached only after every decoded picture was written. One bad file among three
                  // gives "Could not make 1 of 3 thumbnails:" followed by its reason.
                  std::string message = "Could not make " + std::to_string(failures.size()) +
                                        " of " + std::to_string(pictures.size()) + " thumbnails:";
                  for (const auto &failure : failures)
                      message += " " + failure;
                  throw ImageProcessingError(message);
              });
}

} // namespace tavrel
