#include "core/zip/zip_writer.h"

#include "core/zip/zip_internal.h"

#include <QString>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace tavrel {

namespace fs = std::filesystem;
using namespace zipdetail;

namespace {

struct PlannedEntry
{
    enum class Kind { File, Bytes, Directory };
    Kind kind;
    std::string name;
    fs::path source;
    QByteArray data;
    ZipCompression compression;
};

bool isValidUtf8(const std::string &text)
{
    const QByteArray bytes = QByteArray::fromStdString(text);
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// Only names that a reader would unpack at the very place they name.
void checkEntryName(const std::string &name)
{
    const std::string bare =
        !name.empty() && name.back() == '/' ? name.substr(0, name.size() - 1) : name;
    const auto segments = safeSegments(bare);
    bool plain = segments && !segments->empty() && bare.find('\\') == std::string::npos;
    if (plain) {
        std::string joined;
        for (const std::string &segment : *segments)
            joined += (joined.empty() ? "" : "/") + segment;
        plain = joined == bare;
    }
    if (!plain)
        throw ZipError(ZipErrorKind::InvalidEntryName,
                       "The zip entry name \"" + name + "\" is not a plain relative path");
    if (!isValidUtf8(name))
        throw ZipError(ZipErrorKind::InvalidEntryName,
                       "The zip entry name \"" + name + "\" is not UTF-8 text");
}

std::string lowerExtension(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string ext(fileName.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// The end record of an archive without entries; libzip writes no file at all for one.
constexpr char kEmptyArchive[22] = {0x50, 0x4b, 0x05, 0x06};

struct ZipHandle
{
    zip_t *archive = nullptr;
    ~ZipHandle()
    {
        if (archive)
            zip_discard(archive);
    }
};

} // namespace

ZipCompression compressionForFileName(std::string_view fileName)
{
    static const std::unordered_set<std::string> kCompressedMedia = {".jpg", ".jpeg", ".png",
                                                                     ".gif", ".webp"};
    if (kCompressedMedia.count(lowerExtension(fileName)))
        return ZipCompression::stored();
    return ZipCompression::deflated();
}

struct ZipWriter::Impl
{
    fs::path target;
    std::vector<PlannedEntry> entries;
    std::unordered_set<std::string> names;
    bool spent = false;

    void add(PlannedEntry entry)
    {
        if (spent)
            throw ZipError(ZipErrorKind::InvalidEntryName,
                           "The archive " + target.string() + " has already been written");
        checkEntryName(entry.name);
        if (!names.insert(entry.name).second)
            throw ZipError(ZipErrorKind::InvalidEntryName,
                           "The zip entry name \"" + entry.name + "\" is used twice");
        entries.push_back(std::move(entry));
    }

    void walk(const fs::path &dir, const std::string &prefix, const ZipCompressionChooser &choose)
    {
        std::error_code ec;
        std::vector<fs::directory_entry> children;
        fs::directory_iterator it(dir, ec);
        if (ec)
            throw ZipError(ZipErrorKind::FileSystem,
                           "Could not list " + dir.string() + ": " + ec.message());
        for (const fs::directory_entry &child : it)
            children.push_back(child);
        std::sort(children.begin(), children.end(),
                  [](const auto &a, const auto &b) { return a.path() < b.path(); });
        for (const fs::directory_entry &child : children) {
            const std::string fileName = child.path().filename().string();
            const std::string name = prefix.empty() ? fileName : prefix + "/" + fileName;
            const fs::file_status status = child.symlink_status(ec);
            if (ec)
                throw ZipError(ZipErrorKind::FileSystem,
                               "Could not read " + child.path().string() + ": " + ec.message());
            if (fs::is_directory(status)) {
                add({PlannedEntry::Kind::Directory, name + "/", {}, {}, {}});
                walk(child.path(), name, choose);
            } else if (fs::is_regular_file(status)) {
                add({PlannedEntry::Kind::File, name, child.path(), {}, choose(name)});
            }
            // Links and special files are not part of a show: never followed, never packed.
        }
    }

    void checkSourcesReadable() const
    {
        for (const PlannedEntry &entry : entries) {
            if (entry.kind != PlannedEntry::Kind::File)
                continue;
            const int fd = ::open(entry.source.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                throwErrno(ZipErrorKind::FileSystem, "Could not read " + entry.source.string());
            struct stat st{};
            const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
            ::close(fd);
            if (!regular)
                throw ZipError(ZipErrorKind::FileSystem,
                               "Could not read " + entry.source.string() + ": not a file");
        }
    }

    void writeEmptyArchive(const fs::path &tmp) const
    {
        const int fd = createExclusive(tmp);
        if (fd < 0)
            throwErrno(ZipErrorKind::FileSystem, "Could not create " + tmp.string());
        const bool written = writeAll(fd, kEmptyArchive, sizeof kEmptyArchive);
        const int savedErrno = errno;
        ::close(fd);
        errno = savedErrno;
        if (!written)
            throwErrno(ZipErrorKind::FileSystem, "Could not write " + tmp.string());
    }

    void writeArchive(const fs::path &tmp)
    {
        int code = 0;
        ZipHandle handle;
        handle.archive = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
        if (!handle.archive)
            throw ZipError(ZipErrorKind::FileSystem,
                           "Could not create " + tmp.string() + ": " + errorText(code));
        zip_t *za = handle.archive;
        auto fail = [&](const std::string &what) {
            throw ZipError(ZipErrorKind::FileSystem, what + ": " + zip_strerror(za));
        };

        for (const PlannedEntry &entry : entries) {
            zip_int64_t index = -1;
            if (entry.kind == PlannedEntry::Kind::Directory) {
                index = zip_dir_add(za, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
                if (index < 0)
                    fail("Could not add the folder entry \"" + entry.name + "\"");
                continue;
            }
            zip_source_t *source =
                entry.kind == PlannedEntry::Kind::File
                    ? zip_source_file(za, entry.source.c_str(), 0, -1)
                    : zip_source_buffer(za, entry.data.constData(),
                                        zip_uint64_t(entry.data.size()), 0);
            if (!source)
                fail("Could not read the content of \"" + entry.name + "\"");
            index = zip_file_add(za, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(source);
                fail("Could not add the entry \"" + entry.name + "\"");
            }
            const bool deflate = entry.compression.method == ZipCompression::Method::Deflate;
            const int level = std::clamp(entry.compression.level, 1, 9);
            if (zip_set_file_compression(za, zip_uint64_t(index),
                                         deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                         deflate ? zip_uint32_t(level) : 0) != 0)
                fail("Could not set the compression of \"" + entry.name + "\"");
        }
        if (zip_close(za) != 0)
            fail("Could not write " + target.string());
        handle.archive = nullptr;
        markNamesUtf8(tmp);
    }
};

ZipWriter::ZipWriter(fs::path targetPath) : m_impl(std::make_unique<Impl>())
{
    m_impl->target = std::move(targetPath);
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::addFile(const std::string &entryName, const fs::path &sourcePath,
                        ZipCompression compression)
{
    m_impl->add({PlannedEntry::Kind::File, entryName, sourcePath, {}, compression});
}

void ZipWriter::addBytes(const std::string &entryName, QByteArray data, ZipCompression compression)
{
    m_impl->add({PlannedEntry::Kind::Bytes, entryName, {}, std::move(data), compression});
}

void ZipWriter::addDirectoryEntry(const std::string &entryName)
{
    std::string name = entryName;
    if (name.empty() || name.back() != '/')
        name += '/';
    m_impl->add({PlannedEntry::Kind::Directory, name, {}, {}, {}});
}

void ZipWriter::addDirectoryTree(const fs::path &directory, const std::string &entryPrefix,
                                 const ZipCompressionChooser &choose)
{
    std::string prefix = entryPrefix;
    while (!prefix.empty() && prefix.back() == '/')
        prefix.pop_back();
    m_impl->walk(directory, prefix, choose ? choose : ZipCompressionChooser(compressionForFileName));
}

void ZipWriter::commit()
{
    Impl &d = *m_impl;
    if (d.spent)
        throw ZipError(ZipErrorKind::FileSystem,
                       "The archive " + d.target.string() + " has already been written");
    d.spent = true;

    std::error_code ec;
    fs::path target = d.target;
    // Replacing a link would cut it; write where it points, as editors do.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        target = fs::weakly_canonical(target, ec);
        if (ec)
            throw ZipError(ZipErrorKind::FileSystem,
                           "Could not resolve " + d.target.string() + ": " + ec.message());
    }
    const fs::path folder = target.parent_path();
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec)
            throw ZipError(ZipErrorKind::FileSystem,
                           "Could not create " + folder.string() + ": " + ec.message());
    }
    d.checkSourcesReadable();

    const fs::path tmp = siblingTempPath(target);
    struct RemoveOnFailure
    {
        const fs::path &path;
        bool keep = false;
        ~RemoveOnFailure()
        {
            if (!keep) {
                std::error_code ignored;
                fs::remove(path, ignored);
            }
        }
    } cleanup{tmp};

    if (d.entries.empty())
        d.writeEmptyArchive(tmp);
    else
        d.writeArchive(tmp);

    struct stat existing{};
    if (::stat(target.c_str(), &existing) == 0)
        ::chmod(tmp.c_str(), existing.st_mode & 07777);
    syncFile(tmp);
    if (::rename(tmp.c_str(), target.c_str()) != 0)
        throwErrno(ZipErrorKind::FileSystem, "Could not replace " + target.string());
    cleanup.keep = true;
    syncDirectory(folder);
}

} // namespace tavrel
