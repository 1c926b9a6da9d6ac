/*
 * Answers one worker request: a decoding job goes to the codec as it is, while a compression job
 * is scaled when its target size differs and then encoded. Exceptions derived from std::exception
 * end here as a failure message with the request's id, by which the owner matches answer and
 * request.
 */
#include "core/image_compressor/compressor_messages.h"

#include <QSize>

#include <exception>
#include <new>

namespace tavrel::compressor {
namespace {

ResultMessage compress(const Message &message)
{
    const QSize source(message.width, message.height);
    const QSize target = codec::targetSize(source, message.targetWidth, message.targetHeight);
    QByteArray pixels = message.bytes;
    // Equal sizes skip the scaling, so the request's own buffer is encoded without a copy.
    if (target != source)
        pixels = codec::resizeRgba(message.bytes, source, target, message.interpolation);
    const ImageType type = message.imageType.value_or(ImageType::png);
    return CompressionResultMessage{
        message.id, codec::encodeRgba(pixels, target, type, message.quality), message.tag};
}

ResultMessage decode(const Message &message)
{
    const DecodeResult decoded = codec::decodeImageBytes(message.bytes, message.decodeOptions);
    // An undecodable picture is still a decoding result, with success false, not a failure
    // message.
    return DecodingResultMessage{
        message.id,    decoded.success,       decoded.width,         decoded.height,
        decoded.bytes, decoded.originalWidth, decoded.originalHeight};
}

} // namespace

int resultId(const ResultMessage &message)
{
    return std::visit([](const auto &m) { return m.id; }, message);
}

ResultMessage handleWorkerMessage(const Message &message)
{
    try {
        if (message.jobType == JobType::decoding)
            return decode(message);
        return compress(message);
    } catch (const std::bad_alloc &) {
        return FailureResultMessage{message.id, "Not enough memory to process the picture.",
                                    message.tag};
    } catch (const std::exception &error) {
        return FailureResultMessage{message.id, error.what(), message.tag};
    }
}

} // namespace tavrel::compressor
