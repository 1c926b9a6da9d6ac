#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace tavrel {

// Where a caller tells the user one failure of the storage apart from the others.
enum class StorageErrorKind {
    general,
    // Files could not be written where they go: the disk is full, or the folder refuses them.
    notWritten,
};

// The error of the storage service; its text is complete and fit to log and show.
class StorageException final : public std::runtime_error
{
public:
    explicit StorageException(const std::string &message) : std::runtime_error(message) {}
    // reason is the system's word for the failure ("No space left on device").
    StorageException(StorageErrorKind kind, const std::string &message, std::string reason)
        : std::runtime_error(message), m_kind(kind), m_reason(std::move(reason))
    {}
    std::string message() const { return what(); }
    StorageErrorKind kind() const noexcept { return m_kind; }
    // Empty for a general failure.
    const std::string &reason() const noexcept { return m_reason; }

private:
    StorageErrorKind m_kind = StorageErrorKind::general;
    std::string m_reason;
};

} // namespace tavrel
