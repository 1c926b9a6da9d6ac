#include "core/zip/zip_reader.h"

#include "core/zip/file_block_source.h"
#include "core/zip/zip_internal.h"

#include <zip.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>

namespace tavrel {

namespace fs = std::filesystem;
using namespace zipdetail;

namespace {

// Large enough that a typical headshot goes to its file in one write.
constexpr std::size_t kChunkBytes = 256 * 1024;

ZipErrorKind kindOfOpenError(int code)
{
    switch (code) {
    case ZIP_ER_NOZIP:
        return ZipErrorKind::NotAZipArchive;
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_NOENT:
    case ZIP_ER_MEMORY:
        return ZipErrorKind::FileSystem;
    default:
        return ZipErrorKind::InvalidArchive;
    }
}

std::string inQuotes(const std::string &name)
{
    return "\"" + name + "\"";
}

// The key under which an entry is found and checked for duplicates: the path it unpacks to, so
// "manifest.json", "./manifest.json" and "a//b" against "a/b" count as one name. Names that are
// never unpacked (absolute, "..") keep their raw spelling.
std::string lookupKey(const std::string &name, bool isDirectory)
{
    const std::optional<std::string> path = normalisedPath(name);
    if (!path)
        return name;
    return isDirectory ? *path + "/" : *path;
}

} // namespace

struct ZipReader::Impl
{
    QByteArray bytes; // the buffer of an archive opened from memory, alive as long as it
    zip_t *archive = nullptr;
    std::vector<ZipEntryInfo> entries;
    std::unordered_map<std::string, zip_uint64_t> indexByKey;

    ~Impl()
    {
        if (archive)
            zip_discard(archive);
    }

    void open(zip_source_t *source)
    {
        zip_error_t error;
        zip_error_init(&error);
        archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!archive) {
            zip_source_free(source);
            const int code = zip_error_code_zip(&error);
            const ZipErrorKind kind = kindOfOpenError(code);
            std::string text = errorText(&error);
            zip_error_fini(&error);
            throw ZipError(
                kind, kind == ZipErrorKind::InvalidArchive ? "Invalid zip archive: " + text : text);
        }
        zip_error_fini(&error);
        listEntries();
    }

    void listEntries()
    {
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        entries.reserve(std::size_t(std::max<zip_int64_t>(count, 0)));
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 ||
                !(st.valid & ZIP_STAT_NAME))
                throw ZipError(ZipErrorKind::InvalidArchive,
                               "Invalid zip archive: " + std::string(zip_strerror(archive)));
            ZipEntryInfo info;
            info.name = st.name;
            info.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
            zip_uint8_t system = 0;
            zip_uint32_t attributes = 0;
            if (zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system,
                                                 &attributes) == 0 &&
                system == ZIP_OPSYS_UNIX) {
                const mode_t mode = mode_t(attributes >> 16);
                info.isLink = S_ISLNK(mode);
                info.isDirectory = S_ISDIR(mode);
            }
            if (!info.name.empty() && info.name.back() == '/')
                info.isDirectory = true;
            const auto [at, added] =
                indexByKey.emplace(lookupKey(info.name, info.isDirectory), zip_uint64_t(i));
            if (!added) {
                const std::string &first = entries[at->second].name;
                throw ZipError(ZipErrorKind::InvalidArchive,
                               first == info.name
                                   ? "Invalid zip archive: it holds two entries named " +
                                         inQuotes(info.name)
                                   : "Invalid zip archive: its entries " + inQuotes(first) +
                                         " and " + inQuotes(info.name) + " name the same path");
            }
            entries.push_back(std::move(info));
        }
    }

    std::optional<zip_uint64_t> find(std::string_view entryName) const
    {
        const auto it = indexByKey.find(lookupKey(std::string(entryName), false));
        if (it == indexByKey.end())
            return std::nullopt;
        return it->second;
    }

    // Inflates one entry chunk by chunk into sink. An entry is refused once it passes the size
    // the archive declares (libzip would go on), so at most that size ever reaches the sink;
    // the caps are checked against the declared size before anything is inflated.
    template <class Sink>
    void inflate(zip_uint64_t index, std::uint64_t maxEntryBytes, Sink &&sink) const
    {
        const ZipEntryInfo &info = entries[index];
        if (info.size > maxEntryBytes)
            throw ZipError(ZipErrorKind::LimitExceeded,
                           "The zip entry " + inQuotes(info.name) + " unpacks to more than " +
                               std::to_string(maxEntryBytes) + " bytes");
        zip_file_t *file = zip_fopen_index(archive, index, 0);
        if (!file)
            throw ZipError(ZipErrorKind::InvalidArchive,
                           "The zip entry " + inQuotes(info.name) +
                               " could not be read: " + zip_strerror(archive));
        struct Closer
        {
            zip_file_t *file;
            ~Closer() { zip_fclose(file); }
        } closer{file};

        auto damaged = [&] {
            return ZipError(ZipErrorKind::InvalidArchive,
                            "The zip entry " + inQuotes(info.name) +
                                " is damaged: its size differs from the size the archive gives");
        };
        std::vector<char> buffer(std::size_t(std::min<std::uint64_t>(kChunkBytes, info.size + 1)));
        std::uint64_t got = 0;
        for (;;) {
            // One byte more than is left to come tells a longer entry at once; the last read,
            // which finds the end, is where libzip checks the CRC.
            const std::uint64_t left = info.size - got + 1;
            const zip_int64_t n = zip_fread(
                file, buffer.data(), zip_uint64_t(std::min<std::uint64_t>(buffer.size(), left)));
            if (n < 0)
                throw ZipError(ZipErrorKind::InvalidArchive,
                               "The zip entry " + inQuotes(info.name) +
                                   " could not be read: " + zip_file_strerror(file));
            if (n == 0)
                break;
            got += std::uint64_t(n);
            if (got > info.size)
                throw damaged();
            sink(buffer.data(), std::size_t(n));
        }
        if (got != info.size)
            throw damaged();
    }

    // Inflates the entry into the open file fd and closes it, also when it fails; the caller
    // then removes the file. shownPath names it in errors.
    void inflateToFile(zip_uint64_t index, std::uint64_t maxEntryBytes, int fd,
                       const std::string &shownPath) const
    {
        try {
            inflate(index, maxEntryBytes, [&](const char *data, std::size_t size) {
                if (!writeAll(fd, data, size))
                    throwErrno(ZipErrorKind::FileSystem, "Could not write " + shownPath);
            });
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (::close(fd) != 0)
            throwErrno(ZipErrorKind::FileSystem, "Could not write " + shownPath);
    }
};

ZipReader::ZipReader(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
ZipReader::ZipReader(ZipReader &&) noexcept = default;
ZipReader &ZipReader::operator=(ZipReader &&) noexcept = default;
ZipReader::~ZipReader() = default;

ZipReader ZipReader::fromBytes(QByteArray bytes)
{
    // libzip opens zero bytes as an empty archive; nobody hands us one on purpose.
    if (bytes.isEmpty())
        throw ZipError(ZipErrorKind::NotAZipArchive, errorText(ZIP_ER_NOZIP));
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(impl->bytes.constData(),
                                                    zip_uint64_t(impl->bytes.size()), 0, &error);
    if (!source) {
        std::string text = errorText(&error);
        zip_error_fini(&error);
        throw ZipError(ZipErrorKind::FileSystem, text);
    }
    zip_error_fini(&error);
    impl->open(source);
    return ZipReader(std::move(impl));
}

ZipReader ZipReader::fromFile(const fs::path &path)
{
    // Not blocking: a fifo under the name is refused below rather than waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throwErrno(ZipErrorKind::FileSystem, "Could not read " + path.string());
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        const int savedErrno = errno;
        ::close(fd);
        errno = savedErrno;
        throwErrno(ZipErrorKind::FileSystem, "Could not read " + path.string());
    }
    if (!S_ISREG(st.st_mode) || st.st_size == 0) {
        ::close(fd);
        if (st.st_size == 0 && S_ISREG(st.st_mode))
            throw ZipError(ZipErrorKind::NotAZipArchive, errorText(ZIP_ER_NOZIP));
        throw ZipError(ZipErrorKind::FileSystem,
                       "Could not read " + path.string() + ": not a file");
    }
    auto impl = std::make_unique<Impl>();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = fileBlockSource(fd, std::uint64_t(st.st_size), st.st_mtime, &error);
    if (!source) {
        std::string text = errorText(&error);
        zip_error_fini(&error);
        throw ZipError(ZipErrorKind::FileSystem, "Could not read " + path.string() + ": " + text);
    }
    zip_error_fini(&error);
    impl->open(source);
    return ZipReader(std::move(impl));
}

const std::vector<ZipEntryInfo> &ZipReader::entries() const
{
    return m_impl->entries;
}

bool ZipReader::contains(std::string_view entryName) const
{
    return m_impl->find(entryName).has_value();
}

std::optional<QByteArray> ZipReader::readEntry(std::string_view entryName,
                                               std::uint64_t maxBytes) const
{
    const std::optional<zip_uint64_t> index = m_impl->find(entryName);
    if (!index)
        return std::nullopt;
    const ZipEntryInfo &info = m_impl->entries[*index];
    QByteArray content;
    content.reserve(qsizetype(std::min<std::uint64_t>({info.size, maxBytes, 64u << 20})));
    m_impl->inflate(*index, maxBytes, [&](const char *data, std::size_t size) {
        content.append(data, qsizetype(size));
    });
    return content;
}

bool ZipReader::extractEntryTo(std::string_view entryName, const fs::path &target,
                               std::uint64_t maxBytes) const
{
    const std::optional<zip_uint64_t> index = m_impl->find(entryName);
    if (!index)
        return false;
    const int fd = createExclusive(target);
    if (fd < 0)
        throwErrno(ZipErrorKind::FileSystem, "Could not write " + target.string());
    try {
        m_impl->inflateToFile(*index, maxBytes, fd, target.string());
    } catch (...) {
        ::unlink(target.c_str());
        throw;
    }
    return true;
}

namespace {

// The folders below the target that the entries are written into, walked by open folder
// handles instead of by path: consecutive entries share the folders they have in common, so
// each folder is opened and checked once for a run of entries inside it, and the cost of an
// entry follows the length of its name, not the square of its depth.
class FolderWalk final
{
public:
    explicit FolderWalk(const fs::path &root) : m_root(root), m_path(root.native())
    {
        m_fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            throwErrno(ZipErrorKind::FileSystem, "Could not open " + root.string());
    }
    ~FolderWalk() { ::close(m_fd); }
    FolderWalk(const FolderWalk &) = delete;
    FolderWalk &operator=(const FolderWalk &) = delete;

    // Makes the first `count` segments the open folder, creating missing ones. Empty when it
    // is open; else why the entry is skipped (a link or a file on the way).
    std::string enter(const std::vector<std::string> &segments, std::size_t count)
    {
        std::size_t common = 0;
        while (common < m_names.size() && common < count && m_names[common] == segments[common])
            ++common;
        while (m_names.size() > common)
            leave();
        while (m_names.size() < count) {
            std::string blocked = descend(segments[m_names.size()]);
            if (!blocked.empty())
                return blocked;
        }
        return {};
    }

    int fd() const { return m_fd; }

    // The path of name in the open folder. Paths stay within what the rest of the program can
    // open by path. Kept as plain text: a std::filesystem::path splits itself into its parts.
    std::string pathOf(const std::string &name) const
    {
        std::string path = m_path + "/" + name;
        if (path.size() >= PATH_MAX) {
            errno = ENAMETOOLONG;
            throwErrno(ZipErrorKind::FileSystem, "Could not write " + path);
        }
        return path;
    }

private:
    // Opens a folder only when it is one: O_NOFOLLOW refuses a link in its place.
    int openFolder(const std::string &name) const
    {
        int fd;
        do {
            fd = ::openat(m_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        return fd;
    }

    std::string descend(const std::string &name)
    {
        std::string path = pathOf(name);
        int fd = openFolder(name);
        if (fd < 0 && errno == ENOENT) {
            if (::mkdirat(m_fd, name.c_str(), 0777) != 0 && errno != EEXIST)
                throwErrno(ZipErrorKind::FileSystem, "Could not create " + path);
            fd = openFolder(name);
        }
        if (fd < 0) {
            const int openErrno = errno;
            struct stat st
            {
            };
            if (::fstatat(m_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISLNK(st.st_mode))
                    return "its path passes through a link";
                if (!S_ISDIR(st.st_mode))
                    return "a file stands where its folder should be";
            }
            errno = openErrno;
            throwErrno(ZipErrorKind::FileSystem, "Could not open " + path);
        }
        ::close(m_fd);
        m_fd = fd;
        m_names.push_back(name);
        m_path = std::move(path);
        return {};
    }

    // The folder above is the one it was entered from, and was opened as a real folder.
    void leave()
    {
        const int fd = m_names.size() == 1
                           ? ::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                           : ::openat(m_fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            throwErrno(ZipErrorKind::FileSystem, "Could not open the folder above " + m_path);
        ::close(m_fd);
        m_fd = fd;
        m_path.resize(m_path.size() - m_names.back().size() - 1);
        m_names.pop_back();
    }

    fs::path m_root;
    std::string m_path; // of the open folder
    std::vector<std::string> m_names;
    int m_fd = -1;
};

} // namespace

ZipExtractResult ZipReader::extractTo(const fs::path &directory, const ZipReadLimits &limits) const
{
    const Impl &d = *m_impl;
    if (d.entries.size() > limits.maxEntries)
        throw ZipError(ZipErrorKind::LimitExceeded,
                       "The zip archive holds " + std::to_string(d.entries.size()) +
                           " entries, more than the limit of " + std::to_string(limits.maxEntries));
    // No entry inflates past its declared size, so the declared sizes bound the total.
    std::uint64_t declared = 0;
    for (const ZipEntryInfo &info : d.entries) {
        if (info.size > limits.maxTotalBytes - declared)
            throw ZipError(ZipErrorKind::LimitExceeded, "The zip archive unpacks to more than " +
                                                            std::to_string(limits.maxTotalBytes) +
                                                            " bytes");
        declared += info.size;
    }

    std::error_code ec;
    fs::create_directories(directory, ec);
    if (ec)
        throw ZipError(ZipErrorKind::FileSystem,
                       "Could not create " + directory.string() + ": " + ec.message());
    const fs::path root = fs::canonical(directory, ec);
    if (ec)
        throw ZipError(ZipErrorKind::FileSystem,
                       "Could not open " + directory.string() + ": " + ec.message());

    ZipExtractResult result;
    FolderWalk walk(root);
    for (zip_uint64_t index = 0; index < d.entries.size(); ++index) {
        const ZipEntryInfo &info = d.entries[index];
        auto skip = [&](std::string reason) {
            result.skipped.push_back({info.name, std::move(reason)});
        };
        const auto segments = safeSegments(info.name);
        if (!segments) {
            const bool absolute =
                !info.name.empty() && (info.name.front() == '/' || info.name.front() == '\\');
            skip(absolute ? "its name is an absolute path" : "its path leaves the target folder");
            continue;
        }
        if (info.isLink) {
            skip("it is a link");
            continue;
        }
        if (segments->empty()) {
            if (!info.isDirectory)
                skip("it names no file");
            continue;
        }

        // Every folder on the way is created or must be a real folder: a link among them
        // would lead the write out of the target.
        const std::size_t folders = info.isDirectory ? segments->size() : segments->size() - 1;
        const std::string blocked = walk.enter(*segments, folders);
        if (!blocked.empty()) {
            skip(blocked);
            continue;
        }
        if (info.isDirectory)
            continue;

        const std::string &leaf = segments->back();
        const fs::path target = walk.pathOf(leaf);
        struct stat st
        {
        };
        if (::fstatat(walk.fd(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(st.st_mode)) {
                skip("a link stands at its place");
                continue;
            }
            if (S_ISDIR(st.st_mode)) {
                skip("a folder stands at its place");
                continue;
            }
        }

        std::string tmp;
        int fd;
        do {
            tmp = tempNameFor(leaf);
            fd = createExclusiveAt(walk.fd(), tmp);
        } while (fd < 0 && errno == EEXIST);
        if (fd < 0)
            throwErrno(ZipErrorKind::FileSystem, "Could not write " + target.string());
        try {
            d.inflateToFile(index, limits.maxEntryBytes, fd, target.string());
        } catch (...) {
            ::unlinkat(walk.fd(), tmp.c_str(), 0);
            throw;
        }
        if (::renameat(walk.fd(), tmp.c_str(), walk.fd(), leaf.c_str()) != 0) {
            const int savedErrno = errno;
            ::unlinkat(walk.fd(), tmp.c_str(), 0);
            errno = savedErrno;
            throwErrno(ZipErrorKind::FileSystem, "Could not write " + target.string());
        }
        result.files.push_back(target);
    }
    return result;
}

} // namespace tavrel
