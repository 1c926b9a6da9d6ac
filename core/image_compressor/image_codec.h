#pragma once

#include "core/enum-converters/element_enums.h"
#include "core/image_compressor/image_types.h"

#include <QByteArray>
#include <QSize>

#include <optional>

// The pixel work of the image workers: decoding by content, resampling and encoding. Pure
// functions on copied buffers, safe on any thread.
namespace tavrel::codec {

// Qt refuses pictures above 128 MB of pixels by default (about 33 megapixels). Camera photos of
// up to about 100 megapixels (some 410 MB of 32-bit pixels) must import; a file that claims far
// more is refused before anything is allocated.
inline constexpr int kAllocationLimitMb = 512;

enum class Resampling { nearest, average, linear, cubic };

Resampling resamplingFor(ImageInterpolationType type);

// Finds the decoder from the content (never a file name), decodes the first picture upright
// (the EXIF orientation of a JPEG applied) into RGBA. Anything that does not decode gives success
// false, 0 by 0 and no bytes: also a picture whose file is damaged where Qt's reader would fill in
// the missing part (a cut or corrupt JPEG, a BMP whose pixels end early, a GIF without its
// trailer), and one whose size in the file is above the allocation limit, even when the options
// would let it decode at a reduced scale.
DecodeResult decodeImageBytes(const QByteArray &bytes, const DecodeOptions &options = {});

// A JPEG whose data ends before its end-of-image marker. Qt's reader would paint the missing part
// grey and report success.
bool isTruncatedJpeg(const QByteArray &bytes);
bool looksLikeJpeg(const QByteArray &bytes);
// A BMP shorter than the pixel data its header describes.
bool isTruncatedBmp(const QByteArray &bytes);
// A GIF whose blocks end before its trailer.
bool isTruncatedGif(const QByteArray &bytes);

// The size a picture of `source` is scaled to: a missing side follows the aspect ratio, cut to a
// whole number (never below 1); no side given keeps the source size.
QSize targetSize(QSize source, std::optional<int> targetWidth, std::optional<int> targetHeight);

// While one lives, resizeRgba works on the calling thread alone, not in OpenCV's pool of a
// thread per core: for callers that keep every core busy themselves. Process-wide.
class SerialResizing final
{
public:
    SerialResizing();
    ~SerialResizing();
    SerialResizing(const SerialResizing &) = delete;
    SerialResizing &operator=(const SerialResizing &) = delete;
};

// Resamples RGBA pixels of `from` to `to`. Throws ImageCompressorError on bad input.
QByteArray resizeRgba(const QByteArray &pixels, QSize from, QSize to, Resampling resampling);

// Encodes RGBA pixels as JPEG (quality 1 to 100, composited onto white, as JPEG holds no alpha) or
// PNG. Throws ImageCompressorError when the
// encoder refuses the picture.
QByteArray encodeRgba(const QByteArray &pixels, QSize size, ImageType type, int quality);

} // namespace tavrel::codec
