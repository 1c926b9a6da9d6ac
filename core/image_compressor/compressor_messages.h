#pragma once

#include "core/enum-converters/enum_words.h"
#include "core/image_compressor/image_codec.h"
#include "core/image_compressor/image_types.h"

#include <QByteArray>
#include <QVariant>

#include <array>
#include <optional>
#include <string>
#include <variant>

// The messages between an ImageCompressor and its worker. They are copied across; the two sides
// share nothing but immutable, implicitly shared byte buffers.
namespace tavrel::compressor {

enum class JobType { compression, decoding };

} // namespace tavrel::compressor

// "_JobType.compression", "_JobType.decoding".
template <> struct tavrel::EnumWords<tavrel::compressor::JobType>
{
    static constexpr std::string_view kTypeName = "_JobType";
    static constexpr std::array<std::string_view, 2> kValueNames = {"compression", "decoding"};
    static constexpr std::string_view kOutsideName = "decoding";
};

namespace tavrel::compressor {

using tavrel::toString;

// Owner to worker.
struct Message
{
    JobType jobType = JobType::compression;
    int id = 0;
    QByteArray bytes;
    int width = 0; // size of the raw source; 0 for a decoding request
    int height = 0;
    int quality = 100;
    QVariant tag;
    std::optional<int> targetWidth;
    std::optional<int> targetHeight;
    codec::Resampling interpolation = codec::Resampling::average;
    std::optional<ImageType> imageType;
    DecodeOptions decodeOptions; // decoding only
};

// Worker to owner.
struct CompressionResultMessage
{
    int id = 0;
    QByteArray bytes;
    QVariant tag;
};

struct DecodingResultMessage
{
    int id = 0;
    bool success = false;
    int width = 0;
    int height = 0;
    QByteArray bytes;
    int originalWidth = 0;
    int originalHeight = 0;
};

// A request that could not be answered with a result; every request gets one answer, so no
// caller waits forever.
struct FailureResultMessage
{
    int id = 0;
    std::string message;
    QVariant tag;
};

using ResultMessage =
    std::variant<CompressionResultMessage, DecodingResultMessage, FailureResultMessage>;

int resultId(const ResultMessage &message);

// The worker's handling of one request; never throws.
ResultMessage handleWorkerMessage(const Message &message);

} // namespace tavrel::compressor
