#pragma once

#include <stdexcept>
#include <string>

namespace tavrel {

enum class ZipErrorKind {
    NotAZipArchive,   // the input is no zip archive at all (zero bytes included)
    InvalidArchive,   // a damaged or refused archive: bad checksum, truncated, duplicate names
    LimitExceeded,    // an entry, or the archive in total, inflates past its cap
    InvalidEntryName, // a name given to the writer that is empty, absolute or holds ".."
    FileSystem,       // a source could not be read, or a target written
};

// Every failure of the zip layer. The text is complete and fit to log and show.
class ZipError final : public std::runtime_error
{
public:
    ZipError(ZipErrorKind kind, const std::string &message)
        : std::runtime_error(message), m_kind(kind)
    {}
    ZipErrorKind kind() const noexcept { return m_kind; }

private:
    ZipErrorKind m_kind;
};

} // namespace tavrel
