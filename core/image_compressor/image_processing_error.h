#pragma once

#include <stdexcept>
#include <string>

namespace tavrel {

// A picture that cannot be processed (it does not decode, or cannot be encoded). The text is
// complete and fit to log.
class ImageProcessingError final : public std::runtime_error
{
public:
    explicit ImageProcessingError(const std::string &message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

// A request to an image compressor that was answered with a failure instead of a result (the
// encoder refused the picture, the pixels did not match the size, the compressor was stopped).
class ImageCompressorError final : public std::runtime_error
{
public:
    explicit ImageCompressorError(const std::string &message) : std::runtime_error(message) {}
};

} // namespace tavrel
