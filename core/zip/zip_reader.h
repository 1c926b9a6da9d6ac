#pragma once

#include "core/zip/zip_error.h"

#include <QByteArray>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

struct ZipEntryInfo
{
    std::string name;       // as stored in the archive
    std::uint64_t size = 0; // the uncompressed size the archive declares; no more is inflated
    bool isDirectory = false;
    bool isLink = false; // a symbolic link entry (Unix mode in the external attributes)
};

// Caps on the declared sizes, so a hostile archive cannot fill the disk or memory; an entry that
// inflates past its declared size is refused as soon as it does.
struct ZipReadLimits
{
    std::uint64_t maxEntryBytes = std::uint64_t(1) << 30; // 1 GiB
    std::uint64_t maxTotalBytes = std::uint64_t(4) << 30; // 4 GiB
    std::uint64_t maxEntries = 100'000;
};

struct ZipSkippedEntry
{
    std::string name;
    std::string reason; // e.g. "its path leaves the target folder"
};

struct ZipExtractResult
{
    std::vector<std::filesystem::path> files; // written, in archive order
    std::vector<ZipSkippedEntry> skipped;     // refused entries, in archive order
};

// A zip archive read from outside the program. Opening refuses what is not a zip archive
// (zero bytes included; NotAZipArchive) and an archive holding two entries for one path
// (InvalidArchive), however the names spell it: "a/b", "./a/b", "a//b" and "a\b" are one path.
// Not for use by several threads at once.
class ZipReader final
{
public:
    static ZipReader fromBytes(QByteArray bytes);
    // Reads the file where it lies, as the entries are inflated; it must not change meanwhile.
    static ZipReader fromFile(const std::filesystem::path &path);

    ZipReader(ZipReader &&) noexcept;
    ZipReader &operator=(ZipReader &&) noexcept;
    ~ZipReader();

    // In archive order.
    const std::vector<ZipEntryInfo> &entries() const;
    bool contains(std::string_view entryName) const;

    // The content of the entry for the path entryName (a top-level "manifest.json" is not
    // "show/manifest.json", but is "./manifest.json"), or nullopt when there is none. Throws
    // ZipError: LimitExceeded when it declares more than maxBytes, InvalidArchive when it is
    // damaged (bad checksum, encrypted, longer or shorter than declared).
    std::optional<QByteArray> readEntry(std::string_view entryName, std::uint64_t maxBytes) const;
    // The same entry inflated piece by piece into a new file at target (none may stand there,
    // a link included), which is removed again when the entry is refused; false when there is
    // no such entry. Throws ZipError as readEntry does, and FileSystem when target cannot be
    // written.
    bool extractEntryTo(std::string_view entryName, const std::filesystem::path &target,
                        std::uint64_t maxBytes) const;

    // Unpacks into directory (created with its parents), replacing files that exist there.
    // Skipped (and reported) rather than written: names that are absolute or would leave the
    // directory through "..", link entries, and entries whose path passes through or ends at a
    // link already in the directory. Each file is written to a temporary file and renamed into
    // place, so nothing is written through a link. Throws ZipError when the limits are passed,
    // an entry is damaged (the partial entry is removed; files written before it stay) or a
    // file cannot be written.
    ZipExtractResult extractTo(const std::filesystem::path &directory,
                               const ZipReadLimits &limits = {}) const;

private:
    struct Impl;
    explicit ZipReader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace tavrel
