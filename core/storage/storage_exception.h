#pragma once

#include <stdexcept>
#include <string>

namespace tavrel {

// The error of the storage service; its text is complete and fit to log and show.
class StorageException final : public std::runtime_error
{
public:
    explicit StorageException(const std::string &message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

} // namespace tavrel
