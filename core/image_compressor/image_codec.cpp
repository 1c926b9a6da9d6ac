/*
 * Turns picture files into packed, upright RGBA pixels, scales such pixels and encodes them as PNG
 * or JPEG. Decoding checks the raw bytes for cuts, excessive size and damage before Qt reads them,
 * and reports any refusal as a result without success, whereas scaling and encoding throw
 * ImageCompressorError. Scaling is done by a separate module, loaded at run time on first use and
 * kept for the whole process; resizeRgba and SerialResizing share that one copy.
 */
#include "core/image_compressor/image_codec.h"

#include "core/image_compressor/image_processing_error.h"
#include "core/image_compressor/jpeg_damage.h"
#include "core/image_compressor/opencv_resize.h"

#include <QBuffer>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace tavrel::codec {
namespace {

// The resampling module's interpolation numbers.
int interpolationNumber(Resampling resampling)
{
    // Spelled out rather than cast, so reordering the enum cannot change what the module is asked
    // for.
    switch (resampling) {
    case Resampling::nearest:
        return 0;
    case Resampling::average:
        return 1;
    case Resampling::linear:
        return 2;
    case Resampling::cubic:
        return 3;
    }
    return 1;
}

// The module sits beside the library or program that holds this code (installed, beside the
// application library); else it is looked for by name, on the run path of the build tree's
// programs.
struct ResizeModule
{
    TavrelResizeFunction resize = nullptr;
    TavrelHoldSerialFunction holdSerial = nullptr;
};

// Tries each place in turn and returns the first module that has both functions. On failure both
// pointers stay null, and the text tells why the last place tried did not serve.
ResizeModule loadResizeModule(std::string &failure)
{
    std::vector<std::string> candidates;
    Dl_info self{};
    // The address of a function in this code leads to the file that contains it, be that a library
    // or the program.
    if (::dladdr(reinterpret_cast<void *>(&interpolationNumber), &self) && self.dli_fname) {
        const std::string holder = self.dli_fname;
        const std::size_t slash = holder.rfind('/');
        // A holder of /opt/app/lib/libx.so leads to /opt/app/lib/ plus the module's name; one
        // without a slash leads to the current directory.
        candidates.push_back(
            (slash == std::string::npos ? std::string(".") : holder.substr(0, slash)) +
            "/" TAVREL_RESAMPLE_MODULE_NAME);
    }
    // A name without a slash makes dlopen use the system's library search.
    candidates.emplace_back(TAVREL_RESAMPLE_MODULE_NAME);
    for (const std::string &path : candidates) {
        void *module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            // Read at once, since a later call of the dl functions replaces the text.
            failure = ::dlerror();
            continue;
        }
        void *resize = ::dlsym(module, kTavrelResizeSymbol);
        void *holdSerial = ::dlsym(module, kTavrelHoldSerialSymbol);
        // The module is not closed on success, because the returned pointers lead into it.
        if (resize && holdSerial)
            return {reinterpret_cast<TavrelResizeFunction>(resize),
                    reinterpret_cast<TavrelHoldSerialFunction>(holdSerial)};
        failure = path + " has no " + (resize ? kTavrelHoldSerialSymbol : kTavrelResizeSymbol);
        ::dlclose(module);
    }
    return {};
}

// Loaded once, on the first call, by whichever thread scales first.
const ResizeModule &resizeModule(std::string **failure = nullptr)
{
    // Declared before the module because loading writes to it. Initialisation of a local static is
    // thread-safe, so threads scaling at the same time wait for one load; a failed load is
    // remembered too and not tried again.
    static std::string failed;
    static const ResizeModule module = loadResizeModule(failed);
    if (failure)
        *failure = &failed;
    return module;
}

TavrelResizeFunction resizeFunction()
{
    std::string *failure = nullptr;
    const ResizeModule &module = resizeModule(&failure);
    // Thrown on every attempt to scale, with the reason kept from the single load.
    if (!module.resize)
        throw ImageCompressorError("The picture could not be scaled: the resampling module did "
                                   "not load (" +
                                   *failure + ").");
    return module.resize;
}

DecodeResult decodeFailure()
{
    return DecodeResult{};
}

std::size_t pixelBytes(QSize size)
{
    // Widened before multiplying: 30000 by 30000 pixels take 3.6 billion bytes, more than an int
    // holds.
    return static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()) * 4;
}

bool overAllocationLimit(QSize size)
{
    return pixelBytes(size) > std::size_t(kAllocationLimitMb) * 1024 * 1024;
}

// The largest JPEG scale denominator (8, 4, 2 or 1) whose picture still has the minimum sides.
int jpegScaleDenominator(QSize upright, const DecodeOptions &options)
{
    // A denominator above 1 lets the JPEG decoder produce a smaller picture directly, which saves
    // time and memory. Without any minimum the picture is decoded at full size.
    std::optional<int> minimumWidth = options.minimumWidth;
    std::optional<int> minimumHeight = options.minimumHeight;
    if (const auto &limits = options.fitLimits) {
        if (upright.width() <= limits->maxWidth && upright.height() <= limits->maxHeight)
            return 1; // stored at its own size
        // The limits are turned into the size the picture will finally be scaled to, and the
        // decoded picture must not be smaller than that, or it would have to be enlarged again.
        const ImageSize rule = sizeForLimits(upright.width(), upright.height(), *limits);
        const QSize scaled = targetSize(upright, rule.width, rule.height);
        // Where the caller also set a minimum, the larger of the two holds.
        minimumWidth = std::max(minimumWidth.value_or(0), scaled.width());
        minimumHeight = std::max(minimumHeight.value_or(0), scaled.height());
    }
    if (!minimumWidth && !minimumHeight)
        return 1;
    // Tried from the strongest reduction down. For 8000 by 6000 with a minimum width of 1920, 8
    // gives 1000 and fails, 4 gives 2000 and is taken. The division rounds down, so a doubtful
    // case keeps the larger picture.
    for (int denominator : {8, 4, 2}) {
        const bool wideEnough = !minimumWidth || upright.width() / denominator >= *minimumWidth;
        const bool highEnough = !minimumHeight || upright.height() / denominator >= *minimumHeight;
        if (wideEnough && highEnough)
            return denominator;
    }
    return 1;
}

quint32 le16(const unsigned char *data)
{
    // Put together byte by byte, so neither the machine's byte order nor the alignment of the data
    // matters.
    return quint32(data[0]) | quint32(data[1]) << 8;
}

quint32 le32(const unsigned char *data)
{
    return le16(data) | le16(data + 2) << 16;
}

// Opaque RGB of RGBA pixels laid over white; null when every pixel is opaque already.
QImage overWhite(const QByteArray &pixels, QSize size)
{
    const auto *in = reinterpret_cast<const unsigned char *>(pixels.constData());
    const std::size_t count = std::size_t(size.width()) * std::size_t(size.height());
    std::size_t first = 0;
    // Looks for the first pixel that is not opaque; a wholly opaque picture costs this scan but no
    // copy.
    while (first < count && in[first * 4 + 3] == 255)
        ++first;
    if (first == count)
        return QImage();
    QImage out(size, QImage::Format_RGBX8888);
    if (out.isNull())
        throw std::bad_alloc();
    auto *dest = out.bits();
    const qsizetype rowBytes = qsizetype(size.width()) * 4;
    for (int y = 0; y < size.height(); ++y) {
        const unsigned char *from = in + rowBytes * y;
        unsigned char *to = dest + out.bytesPerLine() * y;
        for (int x = 0; x < size.width(); ++x, from += 4, to += 4) {
            const unsigned alpha = from[3];
            // Each channel is mixed with white by its alpha, and the 127 rounds to the nearest
            // value. Black at alpha 128 gives (0 + 32385 + 127) / 255 = 127; at alpha 0 the result
            // is 255 whatever colour lies beneath.
            for (int c = 0; c < 3; ++c)
                to[c] =
                    static_cast<unsigned char>((from[c] * alpha + 255 * (255 - alpha) + 127) / 255);
            to[3] = 255;
        }
    }
    return out;
}

} // namespace

Resampling resamplingFor(ImageInterpolationType type)
{
    switch (type) {
    case ImageInterpolationType::nearest:
        return Resampling::nearest;
    case ImageInterpolationType::average:
        return Resampling::average;
    case ImageInterpolationType::linear:
        return Resampling::linear;
    case ImageInterpolationType::cubic:
        return Resampling::cubic;
    }
    return Resampling::average;
}

bool looksLikeJpeg(const QByteArray &bytes)
{
    // The casts matter where char is signed: 0xFF would otherwise be -1 and never match.
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 &&
           static_cast<unsigned char>(bytes[2]) == 0xFF;
}

bool isTruncatedJpeg(const QByteArray &bytes)
{
    if (!looksLikeJpeg(bytes))
        return false;
    // Walks from marker to marker, starting after the two bytes of the start marker, and calls the
    // file whole only on reaching the end marker. Bytes after that marker are ignored.
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype pos = 2;
    while (true) {
        // A marker: one or more 0xFF, then its code.
        if (pos >= size || data[pos] != 0xFF)
            return true;
        // Any number of 0xFF fill bytes may come before the code.
        while (pos < size && data[pos] == 0xFF)
            ++pos;
        if (pos >= size)
            return true;
        const unsigned char code = data[pos++];
        if (code == 0xD9)
            return false; // end of image
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7))
            continue; // markers without a length
        if (pos + 2 > size)
            return true;
        // The length is big-endian and counts its own two bytes, so less than 2 is invalid: 0x00
        // 0x10 means 16, the length itself and 14 bytes of content.
        const qsizetype length = (qsizetype(data[pos]) << 8) | data[pos + 1];
        if (length < 2 || pos + length > size)
            return true;
        pos += length;
        // Other segments are followed directly by the next marker; only a start of scan has coded
        // data behind it.
        if (code != 0xDA)
            continue;
        // Entropy-coded data after a start of scan runs to the next marker that is neither a
        // stuffed 0xFF00 nor a restart marker.
        while (true) {
            // pos is at most size here, so the count is never negative; with nothing left memchr
            // finds nothing and the file counts as cut.
            const void *ff = std::memchr(data + pos, 0xFF, static_cast<std::size_t>(size - pos));
            if (!ff)
                return true;
            pos = static_cast<const unsigned char *>(ff) - data;
            if (pos + 1 >= size)
                return true;
            const unsigned char next = data[pos + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
                // After a second 0xFF only one byte is skipped, because that second one may begin
                // the real marker.
                pos += next == 0xFF ? 1 : 2;
                continue;
            }
            // pos stands on the 0xFF of a real marker, where the outer loop goes on; a progressive
            // file passes here once for each scan.
            break;
        }
    }
}

bool isTruncatedBmp(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const quint64 size = quint64(bytes.size());
    // 26 bytes are the file header of 14 and the smallest picture header of 12, so the reads below
    // stay within the data.
    if (size < 26 || data[0] != 'B' || data[1] != 'M')
        return true;
    const quint64 pixelOffset = le32(data + 10);
    const quint32 headerSize = le32(data + 14);
    quint64 width = 0;
    quint64 height = 0;
    quint32 bitCount = 0;
    quint32 compression = 0;
    quint64 imageSize = 0;
    if (headerSize == 12) { // OS/2 core header
        width = le16(data + 18);
        height = le16(data + 20);
        bitCount = le16(data + 24);
    } else {
        // The longer header is read up to its size field, which ends at byte 38.
        if (size < 38)
            return true;
        // Widened before taking the absolute value, since the lowest 32-bit number has no positive
        // counterpart in 32 bits.
        width = quint64(std::abs(qint64(qint32(le32(data + 18)))));
        height = quint64(std::abs(qint64(qint32(le32(data + 22))))); // negative: top-down
        bitCount = le16(data + 28);
        compression = le32(data + 30);
        imageSize = le32(data + 34);
    }
    quint64 pixels = 0;
    // Rows are padded to multiples of 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32
    // = 8 words, so 32 bytes instead of 30.
    if (compression == 0 || compression == 3 || compression == 6) // plain rows, bit fields
        pixels = (width * bitCount + 31) / 32 * 4 * height;
    else if (compression == 1 || compression == 2) // run lengths: only the header knows
        pixels = imageSize;
    // For any other compression, or a run-length picture whose header gives no size, pixels is 0
    // and only the start of the pixel data is tested.
    return size < pixelOffset + pixels;
}

bool isTruncatedGif(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    // The top bit tells whether a table follows, the low three its size: 7 means 256 colours of 3
    // bytes, 3 << 8 = 768.
    const auto colourTable = [](unsigned char flags) {
        return flags & 0x80 ? qsizetype(3) << ((flags & 7) + 1) : qsizetype(0);
    };
    // Sub-blocks, each its length and its bytes, up to an empty one.
    const auto skipSubBlocks = [&](qsizetype &pos) {
        while (pos < size) {
            const unsigned char length = data[pos++];
            if (length == 0)
                return true;
            // May step past the end of the data; the loop then stops and the file counts as cut.
            pos += length;
        }
        return false;
    };
    if (size < 13 || !bytes.startsWith("GIF"))
        return true;
    // The signature and screen descriptor take 13 bytes, and byte 10 holds the flags of the global
    // colour table.
    qsizetype pos = 13 + colourTable(data[10]);
    while (pos < size) {
        const unsigned char block = data[pos++];
        if (block == 0x3B)
            return false;    // the trailer
        if (block == 0x21) { // extension: its label, then sub-blocks
            ++pos;
            if (!skipSubBlocks(pos))
                return true;
        } else if (block == 0x2C) { // picture: descriptor, colours, code size, sub-blocks
            if (pos + 9 > size)
                return true;
            // The flags in the descriptor's ninth byte are read before pos moves. The 1 is the
            // code size byte ahead of the sub-blocks.
            pos += 9 + colourTable(data[pos + 8]) + 1;
            if (!skipSubBlocks(pos))
                return true;
        } else {
            // An unknown block has no known length, so the walk cannot go on and the file is
            // refused.
            return true;
        }
    }
    return true;
}

DecodeResult decodeImageBytes(const QByteArray &bytes, const DecodeOptions &options)
{
    try {
        if (bytes.isEmpty())
            return decodeFailure();
        const bool jpeg = looksLikeJpeg(bytes);
        if (jpeg && isTruncatedJpeg(bytes))
            return decodeFailure();
        QBuffer buffer;
        buffer.setData(bytes);
        if (!buffer.open(QIODevice::ReadOnly))
            return decodeFailure();
        // Without a file name the reader can only go by the content.
        QImageReader reader(&buffer);
        // Applies the stored orientation when reading. reader.size() still gives the size before
        // turning, hence the swap of sides below.
        reader.setAutoTransform(true);
        reader.setAllocationLimit(kAllocationLimitMb);

        // Qt's readers fill in what a cut BMP or GIF lacks.
        const QByteArray format = reader.format();
        // JPEG was tested above from its first bytes; these two are tested only once the reader
        // has recognised the format.
        if ((format == "bmp" && isTruncatedBmp(bytes)) ||
            (format == "gif" && isTruncatedGif(bytes)))
            return decodeFailure();

        const QSize stored = reader.size();
        QSize upright = stored;
        if (stored.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
            upright = stored.transposed();
        // Qt checks its limit against the size it decodes to, which a reduced scale makes small;
        // a tiny file may claim an enormous picture that libjpeg then fills in.
        if (stored.isValid() && overAllocationLimit(stored)) {
            // Alone among the refusals here, this one fills in the original size, which the header
            // gave without decoding.
            DecodeResult tooLarge = decodeFailure();
            tooLarge.originalWidth = upright.width();
            tooLarge.originalHeight = upright.height();
            return tooLarge;
        }
        if (jpeg && stored.isValid()) {
            // The limits apply to the picture as seen, so the choice is made on the upright size:
            // a photo stored as 4000 by 3000 and turned by 90 degrees is judged as 3000 by 4000.
            const int denominator = jpegScaleDenominator(upright, options);
            // The scaled size is that of the picture as stored, before it is turned upright.
            if (denominator > 1)
                reader.setScaledSize(
                    QSize(stored.width() / denominator, stored.height() / denominator));
        }

        // Qt's reader fills in damaged scan data and reports success.
        if (jpeg && hasDamagedJpegData(bytes))
            return decodeFailure();

        QImage image = reader.read();
        if (image.isNull())
            return decodeFailure();
        // Conversion can fail for lack of memory and leave a null image, so the image is tested
        // again afterwards.
        if (image.format() != QImage::Format_RGBA8888)
            image.convertTo(QImage::Format_RGBA8888);
        if (image.isNull() || image.format() != QImage::Format_RGBA8888)
            return decodeFailure();

        DecodeResult result;
        result.success = true;
        result.width = image.width();
        result.height = image.height();
        // A reader that cannot tell the size beforehand leaves the decoded size as the original
        // one.
        const QSize original = upright.isValid() ? upright : image.size();
        result.originalWidth = original.width();
        result.originalHeight = original.height();
        const qsizetype rowBytes = qsizetype(image.width()) * 4;
        result.bytes = QByteArray(rowBytes * image.height(), Qt::Uninitialized);
        // The result has no gaps between rows, which resizeRgba and encodeRgba check by its
        // length; padded rows are therefore copied singly.
        if (image.bytesPerLine() == rowBytes) {
            std::memcpy(result.bytes.data(), image.constBits(),
                        static_cast<std::size_t>(result.bytes.size()));
        } else {
            for (int y = 0; y < image.height(); ++y)
                std::memcpy(result.bytes.data() + rowBytes * y, image.constScanLine(y),
                            static_cast<std::size_t>(rowBytes));
        }
        return result;
    } catch (const std::exception &) {
        // A damaged file of a known format, or one too large to hold, is simply not a picture.
        return decodeFailure();
    }
}

QSize targetSize(QSize source, std::optional<int> targetWidth, std::optional<int> targetHeight)
{
    // With no target the size stays as it is; with one side the other follows in proportion,
    // rounded down; with both they are taken as given, even if that distorts the picture.
    if (!targetWidth && !targetHeight)
        return source;
    const double width = source.width();
    const double height = source.height();
    int w = 0;
    int h = 0;
    if (targetWidth && targetHeight) {
        w = *targetWidth;
        h = *targetHeight;
    } else if (targetWidth) {
        w = *targetWidth;
        // 4000 by 3000 at a target width of 1000 gives 750. At a width of 100, 5000 by 2 gives
        // 0.04, truncated to 0 and raised to 1 below.
        h = static_cast<int>(std::trunc(height / width * w));
    } else {
        h = *targetHeight;
        w = static_cast<int>(std::trunc(h * width / height));
    }
    // A very wide or tall picture must not shrink to nothing.
    return QSize(std::max(w, 1), std::max(h, 1));
}

// Passes 1 to the module for the lifetime of this object; the destructor passes -1 to match. This
// may be what first loads the module.
SerialResizing::SerialResizing()
{
    // Without the module nothing resizes at all; resizeRgba reports why.
    if (const TavrelHoldSerialFunction hold = resizeModule().holdSerial)
        hold(1);
}

SerialResizing::~SerialResizing()
{
    // The module is loaded once and its outcome kept, so this finds the same function as the
    // constructor did and the two calls stay paired.
    if (const TavrelHoldSerialFunction hold = resizeModule().holdSerial)
        hold(-1);
}

QByteArray resizeRgba(const QByteArray &pixels, QSize from, QSize to, Resampling resampling)
{
    // The module receives bare pointers without lengths, so a buffer shorter than its size claims
    // would be read past its end.
    if (from.isEmpty() || to.isEmpty() || std::size_t(pixels.size()) != pixelBytes(from))
        throw ImageCompressorError("The picture's pixels do not match its size of " +
                                   std::to_string(from.width()) + " by " +
                                   std::to_string(from.height()) + ".");
    // Fetched before the output is allocated, so a missing module costs no memory.
    const TavrelResizeFunction resize = resizeFunction();
    QByteArray out(qsizetype(pixelBytes(to)), Qt::Uninitialized);
    // Zeroed, so it is a valid empty string even if the module fails without writing a message.
    char error[512] = {};
    if (resize(reinterpret_cast<const unsigned char *>(pixels.constData()), from.width(),
               from.height(), reinterpret_cast<unsigned char *>(out.data()), to.width(),
               to.height(), interpolationNumber(resampling), error, sizeof error) != 0)
        throw ImageCompressorError(std::string("The picture could not be scaled: ") + error);
    return out;
}

QByteArray encodeRgba(const QByteArray &pixels, QSize size, ImageType type, int quality)
{
    if (size.isEmpty() || std::size_t(pixels.size()) != pixelBytes(size))
        throw ImageCompressorError("The picture's pixels do not match its size of " +
                                   std::to_string(size.width()) + " by " +
                                   std::to_string(size.height()) + ".");
    // The image only refers to the caller's pixels and makes no copy, so they must stay alive
    // until the writer is done.
    QImage image(reinterpret_cast<const uchar *>(pixels.constData()), size.width(), size.height(),
                 qsizetype(size.width()) * 4, QImage::Format_RGBA8888);
    // The writer would drop the alpha and show whatever colour lies under transparent pixels.
    if (type == ImageType::jpeg) {
        // Only a picture with some transparency is replaced by a flattened copy; a null result
        // keeps the image that refers to the caller's pixels.
        if (QImage opaque = overWhite(pixels, size); !opaque.isNull())
            image = std::move(opaque);
    }
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, type == ImageType::png ? "png" : "jpeg");
    // PNG is lossless, so quality is neither checked nor passed on for it.
    if (type == ImageType::jpeg) {
        if (quality < 1 || quality > 100)
            throw ImageCompressorError("JPEG quality must lie between 1 and 100, not " +
                                       std::to_string(quality) + ".");
        writer.setQuality(quality);
    }
    // The test for empty output also catches a writer that reports success without producing
    // bytes.
    if (!writer.write(image) || encoded.isEmpty())
        throw ImageCompressorError(std::string("The picture could not be encoded as ") +
                                   (type == ImageType::png ? "PNG" : "JPEG") + ": " +
                                   writer.errorString().toStdString());
    return encoded;
}

} // namespace tavrel::codec
