/*
 * Chooses the encoding from a file extension and the one side that a picture's target size is
 * fixed to.
 */
#include "core/image_compressor/image_types.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tavrel {

ImageType ImageOutputParameters::determineImageType(std::string_view extension)
{
    const auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!extension.empty() && isBlank(extension.front()))
        extension.remove_prefix(1);
    while (!extension.empty() && isBlank(extension.back()))
        extension.remove_suffix(1);
    std::string lower(extension);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == ".png" ? ImageType::png : ImageType::jpeg;
}

ImageSize sizeForLimits(int width, int height, const ImageLimits &limits)
{
    // The side further from its limit is fixed: under 1920 by 1080, a 2000 by 1500 picture is off
    // by 80 and 420, so its height becomes 1080.
    if (std::abs(limits.maxWidth - width) < std::abs(limits.maxHeight - height))
        return ImageSize{std::nullopt, limits.maxHeight};
    return ImageSize{limits.maxWidth, std::nullopt};
}

} // namespace tavrel
