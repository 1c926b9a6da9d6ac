/*
 * Turns picture bytes into the bytes to store: the compressor's worker decodes them, the output
 * size and format are chosen here, and the same worker encodes the result. A large picture may
 * come back from decoding at a reduced scale, so output sizes are worked out from its size in the
 * file, not from the decoded pixels. The steps are chained as continuations on the compressor's
 * thread, with unwrap() flattening the future each one returns. After a failed decode the
 * compressor is spun down and takes no more requests; after a successful one it keeps running
 * until the caller stops it.
 */
#include "core/image_compressor/image_import.h"

#include "core/image_compressor/compression_config.h"
#include "core/image_compressor/image_codec.h"
#include "core/image_compressor/image_compressor.h"
#include "core/image_compressor/image_processing_error.h"

#include <cmath>

namespace tavrel {
namespace {

constexpr const char *kNullImage = "Image decoding returned a null image.";

// The error is built at once and captured by value, as `decoded` may be gone when the spin-down
// finishes. The lambda names QByteArray as its return type, though it only throws, so that failure
// and success give the same kind of future.
QFuture<QByteArray> spinDownAndFail(ImageCompressor &compressor, const DecodeResult &decoded)
{
    return compressor.spinDown().then(
        [error = decodingFailure(decoded, kNullImage)]() -> QByteArray { throw error; });
}

} // namespace

ImageProcessingError decodingFailure(const DecodeResult &decoded, const std::string &message)
{
    // Both sides must be known; with either at 0 the error carries the message alone.
    if (decoded.originalWidth > 0 && decoded.originalHeight > 0)
        return ImageProcessingError(
            message, OversizedPicture{decoded.originalWidth, decoded.originalHeight});
    return ImageProcessingError(message);
}

DecodeOptions headshotDecodeOptions()
{
    return DecodeOptions{std::nullopt, CompressionConfig::instance().headshotMaxHeight};
}

DecodeOptions imageDecodeOptions(int maxHeight, int maxWidth)
{
    DecodeOptions options;
    // ImageLimits takes the width first, while the functions here take the height first; swapping
    // them would compile unnoticed.
    options.fitLimits = ImageLimits{maxWidth, maxHeight};
    return options;
}

QFuture<QByteArray> maybeCompressHeadshot(ImageCompressor &compressor, QByteArray bytes)
{
    return compressor.decodeImage(std::move(bytes), headshotDecodeOptions())
        .then(&compressor,
              [&compressor](const DecodeResult &decoded) {
                  return maybeCompressHeadshot(compressor, decoded);
              })
        .unwrap();
}

// Fixes the height and derives the width. At 1080 high, a file of 3000 by 4001 gives 1080 * 3000 /
// 4001, about 809.8, cut to 809; one of 1 by 5000 gives 0.216, which is cut to 0 and raised to 1.
// Without a size in the file the width keeps its default.
ImageOutputParameters headshotOutputParameters(const DecodeResult &decoded)
{
    const CompressionConfig config = CompressionConfig::instance();
    ImageOutputParameters parameters;
    const int height = config.headshotMaxHeight;
    parameters.size.height = height;
    // From the size in the file, so a picture decoded at a reduced scale gets the same width.
    if (decoded.originalWidth > 0 && decoded.originalHeight > 0)
        parameters.size.width =
            std::max(1, static_cast<int>(std::trunc(double(height) * decoded.originalWidth /
                                                    decoded.originalHeight)));
    parameters.quality = config.headshotQuality;
    parameters.interpolation = ImageInterpolationType::average;
    parameters.imageType = ImageType::jpeg;
    return parameters;
}

// The height is not compared with the limit here: a smaller photo gets the same output height, so
// the caller decides whether to call this.
QFuture<QByteArray> maybeCompressHeadshot(ImageCompressor &compressor, const DecodeResult &decoded)
{
    if (!decoded.success)
        return spinDownAndFail(compressor, decoded);
    return compressImage(compressor, decoded, headshotOutputParameters(decoded));
}

QFuture<QByteArray> maybeCompressImage(ImageCompressor &compressor, int maxHeight, int maxWidth,
                                       ImageType imageType, QByteArray bytes)
{
    return compressor.decodeImage(std::move(bytes), imageDecodeOptions(maxHeight, maxWidth))
        .then(&compressor,
              [&compressor, maxHeight, maxWidth, imageType](const DecodeResult &decoded) {
                  if (!decoded.success)
                      return spinDownAndFail(compressor, decoded);
                  // The size in the file decides, also for a picture decoded at a reduced scale.
                  const QSize original(decoded.originalWidth, decoded.originalHeight);
                  ImageOutputParameters parameters;
                  // One side over its limit is enough, and a side equal to its limit is within it:
                  // with limits of 1920 by 1080, a picture of 1920 by 1080 keeps its size and one
                  // of 1921 by 1080 is scaled.
                  if (original.width() > maxWidth || original.height() > maxHeight) {
                      parameters = outputParametersForLimits(original.width(), original.height(),
                                                             maxHeight, maxWidth);
                      // Both sides from the original, so a reduced decode whose proportions are
                      // rounded slightly differently gets the same size.
                      const QSize target = codec::targetSize(original, parameters.size.width,
                                                             parameters.size.height);
                      parameters.size = ImageSize{target.width(), target.height()};
                  } else {
                      // Set explicitly, so the output has the size in the file whatever scale the
                      // picture was decoded at.
                      parameters.size = ImageSize{original.width(), original.height()};
                      parameters.quality = 100;
                      parameters.interpolation = ImageInterpolationType::average;
                      // The requested type counts only in this branch; a picture over a limit
                      // becomes a JPEG.
                      parameters.imageType = imageType;
                  }
                  return compressImage(compressor, decoded, parameters);
              })
        .unwrap();
}

QFuture<QByteArray> compressImage(ImageCompressor &compressor, const DecodeResult &decoded,
                                  const ImageOutputParameters &parameters)
{
    // This is the size of the decoded pixels, not the size in the file, because it has to describe
    // the buffer passed with it. The tag stays empty, as the reply is matched by id.
    ImageSourceData source{decoded.width, decoded.height, decoded.bytes, QVariant()};
    // A failed encoding skips the lambda and reaches the caller through the future; the compressor
    // is not spun down for it.
    return compressor.dispatchSingleImageToCompressor(std::move(source), parameters)
        .then([](const ImageResult &result) { return result.bytes; });
}

ImageOutputParameters outputParametersForLimits(int width, int height, int maxHeight, int maxWidth)
{
    ImageOutputParameters parameters;
    parameters.size = sizeForLimits(width, height, ImageLimits{maxWidth, maxHeight});
    parameters.quality = 75;
    parameters.interpolation = ImageInterpolationType::average;
    parameters.imageType = ImageType::jpeg;
    return parameters;
}

} // namespace tavrel
