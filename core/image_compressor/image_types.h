#pragma once

#include "core/enum-converters/element_enums.h"
#include "core/enum-converters/enum_words.h"

#include <QByteArray>
#include <QVariant>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

enum class ImageType { jpeg, png };

// "ImageType.jpeg", "ImageType.png".
template <> struct EnumWords<ImageType>
{
    static constexpr std::string_view kTypeName = "ImageType";
    static constexpr std::array<std::string_view, 2> kValueNames = {"jpeg", "png"};
};

// A target size; a missing side follows the source's aspect ratio.
struct ImageSize
{
    std::optional<int> width;
    std::optional<int> height;

    friend bool operator==(const ImageSize &, const ImageSize &) = default;
};

struct ImageOutputParameters
{
    ImageSize size;
    int quality = 100; // 1 to 100, used for JPEG
    ImageInterpolationType interpolation = ImageInterpolationType::average;
    ImageType imageType = ImageType::jpeg;

    // ".png" (any case, blanks around it ignored) gives png; every other extension jpeg.
    static ImageType determineImageType(std::string_view extension);

    friend bool operator==(const ImageOutputParameters &, const ImageOutputParameters &) = default;
};

// Raw pixels: 4 bytes per pixel in the order red, green, blue, alpha, rows from the top.
struct ImageSourceData
{
    int width = 0;
    int height = 0;
    QByteArray bytes;
    QVariant tag; // handed back unchanged in the result
};

struct ImageResult
{
    QByteArray bytes; // the encoded file
    QVariant tag;
};

struct DecodeResult
{
    bool success = false;
    int width = 0;
    int height = 0;
    QByteArray bytes; // raw pixels as in ImageSourceData; empty on failure
    // The upright size of the picture in the file. It differs from width and height only when
    // DecodeOptions let a JPEG decode at a reduced scale. On a failure it is set only when the
    // picture was refused for being too large to decode, and 0 otherwise.
    int originalWidth = 0;
    int originalHeight = 0;
};

// The largest size of a stored picture.
struct ImageLimits
{
    int maxWidth = 0;
    int maxHeight = 0;

    friend bool operator==(const ImageLimits &, const ImageLimits &) = default;
};

// The size a picture over its limits is scaled to: the side nearer to its limit is fixed to it
// (the width on a tie) and the other follows the aspect ratio, so a picture only slightly too
// tall may be scaled up to the full width.
ImageSize sizeForLimits(int width, int height, const ImageLimits &limits);

// A JPEG may be decoded at 1/2, 1/4 or 1/8 of its size while decoding (far faster than a full
// decode and a resize, and a fraction of the memory) as long as the result keeps at least the
// given sides. Other formats, and requests without a minimum, decode at full size.
struct DecodeOptions
{
    std::optional<int> minimumWidth;
    std::optional<int> minimumHeight;
    // For a picture that is scaled to these limits when it is over them (sizeForLimits): the
    // minimum sides are those of its scaled size; one within them decodes at full size.
    std::optional<ImageLimits> fitLimits = std::nullopt;

    friend bool operator==(const DecodeOptions &, const DecodeOptions &) = default;
};

} // namespace tavrel
