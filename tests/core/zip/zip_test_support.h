/*
 * Helpers for the zip tests: files and folders on disk, the process's threads, and the raw bytes
 * of an archive. The byte readers build on one another, from le16 to le32 to headerFlags, which
 * goes from the end record to the central directory and from there to each local header, with no
 * zip library between. They take offsets as given, so the caller must pass a whole, well-formed
 * archive.
 */
#pragma once

#include "core/zip/raw_archive.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tavrel::testing {

inline std::filesystem::path tempPath(const QTemporaryDir &dir)
{
    return std::filesystem::path(dir.path().toStdString());
}

inline void writeFile(const std::filesystem::path &path, const std::string &content)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The threads of this process, to tell that none was left behind.
inline std::size_t threadCount()
{
    std::size_t count = 0;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

// Sorted, since directory_iterator gives no fixed order and the tests compare whole lists.
inline std::vector<std::string> namesIn(const std::filesystem::path &dir)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::uint16_t le16(const QByteArray &b, qsizetype at)
{
    // Through uint8_t first: a char may be signed, and a byte such as 0x80 would then set all the
    // higher bits.
    return std::uint16_t(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}

inline std::uint32_t le32(const QByteArray &b, qsizetype at)
{
    return std::uint32_t(le16(b, at)) | (std::uint32_t(le16(b, at + 2)) << 16);
}

inline void putLe32(QByteArray &b, qsizetype at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

struct HeaderFlags
{
    std::string name;
    std::uint16_t centralFlags;
    std::uint16_t localFlags;
};

// The general-purpose flags of every entry, from the central directory and the local headers.
inline std::vector<HeaderFlags> headerFlags(const QByteArray &archive)
{
    // Searched from the back, as the end record closes the archive. Its offset 10 holds the entry
    // count, offset 16 the directory's start.
    const qsizetype end = archive.lastIndexOf(QByteArray("PK\x05\x06", 4));
    const std::uint16_t count = le16(archive, end + 10);
    qsizetype at = qsizetype(le32(archive, end + 16));
    std::vector<HeaderFlags> flags;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint16_t nameLength = le16(archive, at + 28);
        const qsizetype local = qsizetype(le32(archive, at + 42));
        flags.push_back({archive.mid(at + 46, nameLength).toStdString(), le16(archive, at + 8),
                         le16(archive, local + 6)});
        // A central header is 46 fixed bytes, then name, extra field and comment; with a 13-byte
        // name and neither of the others, the next one starts 59 bytes on.
        at += 46 + nameLength + le16(archive, at + 30) + le16(archive, at + 32);
    }
    return flags;
}

} // namespace tavrel::testing
