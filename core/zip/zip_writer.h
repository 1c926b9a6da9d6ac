#pragma once

#include "core/zip/zip_error.h"

#include <QByteArray>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

struct ZipCompression
{
    enum class Method { Store, Deflate };
    // Deflate's stored blocks: the bytes as they are, in deflate's format (method 8).
    static constexpr int kStoredBlocksLevel = 0;
    static constexpr int kFastLevel = 1;
    static constexpr int kDefaultLevel = 6;

    Method method = Method::Deflate;
    // Deflate: kStoredBlocksLevel, or 1 (fastest) to 9 (smallest). Unused for Store (method 0).
    int level = kDefaultLevel;

    static ZipCompression stored() { return {Method::Store, 0}; }
    static ZipCompression deflated(int level = kDefaultLevel) { return {Method::Deflate, level}; }
    static ZipCompression storedBlocks() { return {Method::Deflate, kStoredBlocksLevel}; }

    friend bool operator==(const ZipCompression &, const ZipCompression &) = default;
};

// Every entry is deflate (method 8), which readers of show files may expect. Already-compressed
// media (.jpg, .jpeg, .png, .gif, .webp, any case) gain almost nothing from compressing, even at
// the fast level, which costs about five times the time of copying them: they are written as
// stored blocks. Everything else (JSON, fonts, logs) is deflated at the default level.
ZipCompression compressionForFileName(std::string_view fileName);

using ZipCompressionChooser = std::function<ZipCompression(std::string_view entryName)>;

// Builds a zip archive that replaces targetPath in one step. Entries are written in the order
// they are added, with UTF-8 names. Nothing touches the disk before commit(), which writes a
// temporary file in the target's folder, flushes it to disk and renames it over the target:
// a failed or abandoned write leaves the old target byte-identical and no temporary file.
class ZipWriter final
{
public:
    explicit ZipWriter(std::filesystem::path targetPath);
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    // Entry names use "/" between folders. A name that is empty, absolute, holds a "." or ".."
    // segment or a backslash, or is already taken, throws ZipError (InvalidEntryName).

    // The file is read at commit(); the entry keeps its modification time and permission bits.
    void addFile(const std::string &entryName, const std::filesystem::path &sourcePath,
                 ZipCompression compression);
    // The same for a file the caller holds open and keeps open until commit() returns: it is
    // read from its start without moving the descriptor's offset, and never closed here.
    void addOpenFile(const std::string &entryName, int fd, ZipCompression compression);
    void addBytes(const std::string &entryName, QByteArray data, ZipCompression compression);
    // A folder entry; the trailing "/" is added when missing.
    void addDirectoryEntry(const std::string &entryName);
    // Walks directory now (names in sorted order, depth first): every file becomes
    // entryPrefix + "/" + its path below directory, every sub-folder a folder entry before its
    // contents. Links are skipped. The directory itself gets no entry, so an empty one leaves
    // no trace. Throws ZipError (FileSystem) when it cannot be listed.
    void addDirectoryTree(const std::filesystem::path &directory, const std::string &entryPrefix,
                          const ZipCompressionChooser &choose = compressionForFileName);

    // Writes the archive (missing folders of the target's path are created). An archive
    // without entries is written as a valid empty archive. Throws ZipError; once called, the
    // writer is spent.
    void commit();

    // Loads the zip library, which is loaded with the first archive otherwise, so a commit that
    // comes later need not wait for it. Never throws: a library that cannot be loaded fails the
    // first archive's calls as before.
    static void loadLibrary();
    // Readies the memory a commit reads and writes the archive through, so that a commit that
    // comes later does not pay for its first touch (a page fault a page, dear where a hypervisor
    // maps the memory). The memory stays with the process for the commits after. Never throws.
    static void readyMemory();

    // The temporary files that commits into `target` cut off by a crash left beside it (beside
    // the file a link points to, where commit writes): plain files only, never folders or links.
    // Never throws; an unreadable folder gives none.
    static std::vector<std::filesystem::path>
    leftoverTemporaries(const std::filesystem::path &target);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace tavrel
