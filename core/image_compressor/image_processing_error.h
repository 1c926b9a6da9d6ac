#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace tavrel {

// The size in the file of a picture refused only for being too large to decode.
struct OversizedPicture
{
    int width = 0;
    int height = 0;
};

// A picture that cannot be processed (it does not decode, or cannot be encoded). The text is
// complete and fit to log.
class ImageProcessingError final : public std::runtime_error
{
public:
    explicit ImageProcessingError(const std::string &message,
                                  std::optional<OversizedPicture> oversized = std::nullopt)
        : std::runtime_error(message), m_oversized(oversized)
    {}
    std::string message() const { return what(); }
    // Set when the picture is sound but too large to decode.
    const std::optional<OversizedPicture> &oversized() const noexcept { return m_oversized; }

private:
    std::optional<OversizedPicture> m_oversized;
};

// A request to an image compressor that was answered with a failure instead of a result (the
// encoder refused the picture, the pixels did not match the size, the compressor was stopped).
class ImageCompressorError final : public std::runtime_error
{
public:
    explicit ImageCompressorError(const std::string &message) : std::runtime_error(message) {}
};

} // namespace tavrel
