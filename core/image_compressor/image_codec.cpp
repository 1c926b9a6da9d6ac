#include "core/image_compressor/image_codec.h"

#include "core/image_compressor/image_processing_error.h"

#include <QBuffer>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>
#include <new>
#include <string>

namespace tavrel::codec {
namespace {

int cvInterpolation(Resampling resampling)
{
    switch (resampling) {
    case Resampling::nearest:
        return cv::INTER_NEAREST;
    case Resampling::average:
        return cv::INTER_AREA;
    case Resampling::linear:
        return cv::INTER_LINEAR;
    case Resampling::cubic:
        return cv::INTER_CUBIC;
    }
    return cv::INTER_AREA;
}

DecodeResult decodeFailure()
{
    return DecodeResult{};
}

// The largest JPEG scale denominator (8, 4, 2 or 1) whose picture still has the minimum sides.
int jpegScaleDenominator(QSize upright, const DecodeOptions &options)
{
    if (!options.minimumWidth && !options.minimumHeight)
        return 1;
    for (int denominator : {8, 4, 2}) {
        const bool wideEnough =
            !options.minimumWidth || upright.width() / denominator >= *options.minimumWidth;
        const bool highEnough =
            !options.minimumHeight || upright.height() / denominator >= *options.minimumHeight;
        if (wideEnough && highEnough)
            return denominator;
    }
    return 1;
}

std::size_t pixelBytes(QSize size)
{
    return static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()) * 4;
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
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 &&
           static_cast<unsigned char>(bytes[2]) == 0xFF;
}

bool isTruncatedJpeg(const QByteArray &bytes)
{
    if (!looksLikeJpeg(bytes))
        return false;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype pos = 2;
    while (true) {
        // A marker: one or more 0xFF, then its code.
        if (pos >= size || data[pos] != 0xFF)
            return true;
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
        const qsizetype length = (qsizetype(data[pos]) << 8) | data[pos + 1];
        if (length < 2 || pos + length > size)
            return true;
        pos += length;
        if (code != 0xDA)
            continue;
        // Entropy-coded data after a start of scan runs to the next marker that is neither a
        // stuffed 0xFF00 nor a restart marker.
        while (true) {
            const void *ff = std::memchr(data + pos, 0xFF, static_cast<std::size_t>(size - pos));
            if (!ff)
                return true;
            pos = static_cast<const unsigned char *>(ff) - data;
            if (pos + 1 >= size)
                return true;
            const unsigned char next = data[pos + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
                pos += next == 0xFF ? 1 : 2;
                continue;
            }
            break;
        }
    }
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
        reader.setAutoTransform(true);
        reader.setAllocationLimit(kAllocationLimitMb);

        const QSize stored = reader.size();
        QSize upright = stored;
        if (stored.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
            upright = stored.transposed();
        if (jpeg && stored.isValid()) {
            const int denominator = jpegScaleDenominator(upright, options);
            // The scaled size is that of the picture as stored, before it is turned upright.
            if (denominator > 1)
                reader.setScaledSize(
                    QSize(stored.width() / denominator, stored.height() / denominator));
        }

        QImage image = reader.read();
        if (image.isNull())
            return decodeFailure();
        if (image.format() != QImage::Format_RGBA8888)
            image.convertTo(QImage::Format_RGBA8888);
        if (image.isNull() || image.format() != QImage::Format_RGBA8888)
            return decodeFailure();

        DecodeResult result;
        result.success = true;
        result.width = image.width();
        result.height = image.height();
        const QSize original = upright.isValid() ? upright : image.size();
        result.originalWidth = original.width();
        result.originalHeight = original.height();
        const qsizetype rowBytes = qsizetype(image.width()) * 4;
        result.bytes = QByteArray(rowBytes * image.height(), Qt::Uninitialized);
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
        h = static_cast<int>(std::trunc(height / width * w));
    } else {
        h = *targetHeight;
        w = static_cast<int>(std::trunc(h * width / height));
    }
    // A very wide or tall picture must not shrink to nothing.
    return QSize(std::max(w, 1), std::max(h, 1));
}

QByteArray resizeRgba(const QByteArray &pixels, QSize from, QSize to, Resampling resampling)
{
    if (from.isEmpty() || to.isEmpty() || std::size_t(pixels.size()) != pixelBytes(from))
        throw ImageCompressorError("The picture's pixels do not match its size of " +
                                   std::to_string(from.width()) + " by " +
                                   std::to_string(from.height()) + ".");
    QByteArray out(qsizetype(pixelBytes(to)), Qt::Uninitialized);
    // Both matrices wrap the buffers; resize writes into the prepared one without reallocating.
    const cv::Mat source(from.height(), from.width(), CV_8UC4,
                         const_cast<char *>(pixels.constData()));
    cv::Mat target(to.height(), to.width(), CV_8UC4, out.data());
    try {
        cv::resize(source, target, target.size(), 0, 0, cvInterpolation(resampling));
    } catch (const cv::Exception &error) {
        throw ImageCompressorError(std::string("The picture could not be scaled: ") + error.what());
    }
    return out;
}

QByteArray encodeRgba(const QByteArray &pixels, QSize size, ImageType type, int quality)
{
    if (size.isEmpty() || std::size_t(pixels.size()) != pixelBytes(size))
        throw ImageCompressorError("The picture's pixels do not match its size of " +
                                   std::to_string(size.width()) + " by " +
                                   std::to_string(size.height()) + ".");
    const QImage image(reinterpret_cast<const uchar *>(pixels.constData()), size.width(),
                       size.height(), qsizetype(size.width()) * 4, QImage::Format_RGBA8888);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, type == ImageType::png ? "png" : "jpeg");
    if (type == ImageType::jpeg) {
        if (quality < 1 || quality > 100)
            throw ImageCompressorError("JPEG quality must lie between 1 and 100, not " +
                                       std::to_string(quality) + ".");
        writer.setQuality(quality);
    }
    if (!writer.write(image) || encoded.isEmpty())
        throw ImageCompressorError(std::string("The picture could not be encoded as ") +
                                   (type == ImageType::png ? "PNG" : "JPEG") + ": " +
                                   writer.errorString().toStdString());
    return encoded;
}

} // namespace tavrel::codec
