#pragma once

#include "core/image_compressor/image_processing_error.h"
#include "core/image_compressor/image_types.h"

#include <QByteArray>
#include <QFuture>

#include <string>

namespace tavrel {

class ImageCompressor;

// The helpers below run on the UI thread and wait for the compressor's worker; the caller owns
// the compressor, has spun it up, and keeps it alive until their futures finish. On a decoding
// failure they spin the compressor down before they fail with decodingFailure(decoded, "Image
// decoding returned a null image.").

// The error for a picture that did not decode: it names the picture's size when that alone
// refused it.
ImageProcessingError decodingFailure(const DecodeResult &decoded, const std::string &message);

// Lets a headshot photo decode at a reduced scale that still leaves it at least 1080 high.
DecodeOptions headshotDecodeOptions();
// Lets a picture over the limits decode at a reduced scale that still covers its scaled size.
DecodeOptions imageDecodeOptions(int maxHeight, int maxWidth);

// The bytes to store for a headshot taller than 1080 pixels: a JPEG of quality 75, 1080 high,
// its width in proportion.
QFuture<QByteArray> maybeCompressHeadshot(ImageCompressor &compressor, QByteArray bytes);
// The same for a photo already decoded (best with headshotDecodeOptions()); its original size
// gives the width.
QFuture<QByteArray> maybeCompressHeadshot(ImageCompressor &compressor, const DecodeResult &decoded);

// The bytes to store for a picture with the given limits: one over a limit is scaled by
// outputParametersForLimits() and becomes a JPEG of quality 75; one within them is re-encoded at
// its size as `imageType` (JPEG at quality 100, or PNG). Decoded with imageDecodeOptions().
QFuture<QByteArray> maybeCompressImage(ImageCompressor &compressor, int maxHeight, int maxWidth,
                                       ImageType imageType, QByteArray bytes);

// The output of a headshot over 1080 pixels high: 1080 high, the width in proportion to its size
// in the file, quality 75, average, JPEG.
ImageOutputParameters headshotOutputParameters(const DecodeResult &decoded);

// A decoded picture re-encoded with the parameters.
QFuture<QByteArray> compressImage(ImageCompressor &compressor, const DecodeResult &decoded,
                                  const ImageOutputParameters &parameters);

// For a picture over its limits: the side nearer to its limit is fixed to it (the width on a
// tie) and the other follows the aspect ratio, so a picture only slightly too tall may be scaled
// up to the full width. Quality 75, average, JPEG.
ImageOutputParameters outputParametersForLimits(int width, int height, int maxHeight, int maxWidth);

} // namespace tavrel
