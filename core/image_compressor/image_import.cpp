#include "core/image_compressor/image_import.h"

#include "core/image_compressor/compression_config.h"
#include "core/image_compressor/image_compressor.h"
#include "core/image_compressor/image_processing_error.h"

#include <cmath>
#include <cstdlib>

namespace tavrel {
namespace {

constexpr const char *kNullImage = "Image decoding returned a null image.";

QFuture<QByteArray> spinDownAndFail(ImageCompressor &compressor)
{
    return compressor.spinDown().then(
        []() -> QByteArray { throw ImageProcessingError(kNullImage); });
}

} // namespace

DecodeOptions headshotDecodeOptions()
{
    return DecodeOptions{std::nullopt, CompressionConfig::instance().headshotMaxHeight};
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

QFuture<QByteArray> maybeCompressHeadshot(ImageCompressor &compressor, const DecodeResult &decoded)
{
    if (!decoded.success)
        return spinDownAndFail(compressor);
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
    return compressImage(compressor, decoded, parameters);
}

QFuture<QByteArray> maybeCompressImage(ImageCompressor &compressor, int maxHeight, int maxWidth,
                                       ImageType imageType, QByteArray bytes)
{
    return compressor.decodeImage(std::move(bytes))
        .then(&compressor,
              [&compressor, maxHeight, maxWidth, imageType](const DecodeResult &decoded) {
                  if (!decoded.success)
                      return spinDownAndFail(compressor);
                  ImageOutputParameters parameters;
                  if (decoded.width > maxWidth || decoded.height > maxHeight) {
                      parameters = outputParametersForLimits(decoded.width, decoded.height,
                                                             maxHeight, maxWidth);
                  } else {
                      parameters.size = ImageSize{decoded.width, decoded.height};
                      parameters.quality = 100;
                      parameters.interpolation = ImageInterpolationType::average;
                      parameters.imageType = imageType;
                  }
                  return compressImage(compressor, decoded, parameters);
              })
        .unwrap();
}

QFuture<QByteArray> compressImage(ImageCompressor &compressor, const DecodeResult &decoded,
                                  const ImageOutputParameters &parameters)
{
    ImageSourceData source{decoded.width, decoded.height, decoded.bytes, QVariant()};
    return compressor.dispatchSingleImageToCompressor(std::move(source), parameters)
        .then([](const ImageResult &result) { return result.bytes; });
}

ImageOutputParameters outputParametersForLimits(int width, int height, int maxHeight, int maxWidth)
{
    ImageOutputParameters parameters;
    if (std::abs(maxWidth - width) < std::abs(maxHeight - height))
        parameters.size = ImageSize{std::nullopt, maxHeight};
    else
        parameters.size = ImageSize{maxWidth, std::nullopt};
    parameters.quality = 75;
    parameters.interpolation = ImageInterpolationType::average;
    parameters.imageType = ImageType::jpeg;
    return parameters;
}

} // namespace tavrel
