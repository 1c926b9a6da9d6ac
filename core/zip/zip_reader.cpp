#include "core/zip/zip_reader.h"

#include "core/zip/zip_internal.h"

#include <zip.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>

namespace tavrel {

namespace fs = std::filesystem;
using namespace zipdetail;

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

ZipErrorKind kindOfOpenError(int code)
{
    switch (code) {
    case ZIP_ER_NOZIP: return ZipErrorKind::NotAZipArchive;
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_NOENT:
    case ZIP_ER_MEMORY: return ZipErrorKind::FileSystem;
    default: return ZipErrorKind::InvalidArchive;
    }
}

std::string inQuotes(const std::string &name)
{
    return "\"" + name + "\"";
}

} // namespace

struct ZipReader::Impl
{
    QByteArray bytes; // the buffer of an archive opened from memory, alive as long as it
    zip_t *archive = nullptr;
    std::vector<ZipEntryInfo> entries;
    std::unordered_map<std::string, zip_uint64_t> indexByName;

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
            throw ZipError(kind, kind == ZipErrorKind::InvalidArchive
                                     ? "Invalid zip archive: " + text
                                     : text);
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
            if (!indexByName.emplace(info.name, zip_uint64_t(i)).second)
                throw ZipError(ZipErrorKind::InvalidArchive,
                               "Invalid zip archive: it holds two entries named " +
                                   inQuotes(info.name));
            entries.push_back(std::move(info));
        }
    }

    // Inflates one entry chunk by chunk into sink, counting the bytes that really come out
    // (the declared size may lie).
    template <class Sink>
    void inflate(zip_uint64_t index, std::uint64_t maxEntryBytes, std::uint64_t *total,
                 std::uint64_t maxTotalBytes, Sink &&sink) const
    {
        const ZipEntryInfo &info = entries[index];
        auto tooLarge = [&] {
            return ZipError(ZipErrorKind::LimitExceeded,
                            "The zip entry " + inQuotes(info.name) + " unpacks to more than " +
                                std::to_string(maxEntryBytes) + " bytes");
        };
        auto totalTooLarge = [&] {
            return ZipError(ZipErrorKind::LimitExceeded,
                            "The zip archive unpacks to more than " +
                                std::to_string(maxTotalBytes) + " bytes");
        };
        if (info.size > maxEntryBytes)
            throw tooLarge();
        zip_file_t *file = zip_fopen_index(archive, index, 0);
        if (!file)
            throw ZipError(ZipErrorKind::InvalidArchive, "The zip entry " + inQuotes(info.name) +
                                                             " could not be read: " +
                                                             zip_strerror(archive));
        struct Closer
        {
            zip_file_t *file;
            ~Closer() { zip_fclose(file); }
        } closer{file};

        std::vector<char> buffer(kChunkBytes);
        std::uint64_t got = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
            if (n < 0)
                throw ZipError(ZipErrorKind::InvalidArchive,
                               "The zip entry " + inQuotes(info.name) + " could not be read: " +
                                   zip_file_strerror(file));
            if (n == 0)
                break;
            got += std::uint64_t(n);
            if (got > maxEntryBytes)
                throw tooLarge();
            if (total) {
                *total += std::uint64_t(n);
                if (*total > maxTotalBytes)
                    throw totalTooLarge();
            }
            sink(buffer.data(), std::size_t(n));
        }
        // libzip trusts the data over the declared size; an archive where they differ is
        // damaged or made to mislead.
        if (got != info.size)
            throw ZipError(ZipErrorKind::InvalidArchive,
                           "The zip entry " + inQuotes(info.name) +
                               " is damaged: its size differs from the size the archive gives");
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
    zip_source_t *source = zip_source_buffer_create(
        impl->bytes.constData(), zip_uint64_t(impl->bytes.size()), 0, &error);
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
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0)
        throwErrno(ZipErrorKind::FileSystem, "Could not read " + path.string());
    if (!S_ISREG(st.st_mode))
        throw ZipError(ZipErrorKind::FileSystem, "Could not read " + path.string() + ": not a file");
    if (st.st_size == 0)
        throw ZipError(ZipErrorKind::NotAZipArchive, errorText(ZIP_ER_NOZIP));
    auto impl = std::make_unique<Impl>();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_file_create(path.c_str(), 0, -1, &error);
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
    return m_impl->indexByName.count(std::string(entryName)) > 0;
}

std::optional<QByteArray> ZipReader::readEntry(std::string_view entryName,
                                                std::uint64_t maxBytes) const
{
    const auto it = m_impl->indexByName.find(std::string(entryName));
    if (it == m_impl->indexByName.end())
        return std::nullopt;
    const ZipEntryInfo &info = m_impl->entries[it->second];
    QByteArray content;
    content.reserve(qsizetype(std::min<std::uint64_t>({info.size, maxBytes, 64u << 20})));
    m_impl->inflate(it->second, maxBytes, nullptr, 0,
                    [&](const char *data, std::size_t size) {
                        content.append(data, qsizetype(size));
                    });
    return content;
}

ZipExtractResult ZipReader::extractTo(const fs::path &directory, const ZipReadLimits &limits) const
{
    const Impl &d = *m_impl;
    if (d.entries.size() > limits.maxEntries)
        throw ZipError(ZipErrorKind::LimitExceeded,
                       "The zip archive holds " + std::to_string(d.entries.size()) +
                           " entries, more than the limit of " +
                           std::to_string(limits.maxEntries));
    std::uint64_t declared = 0;
    for (const ZipEntryInfo &info : d.entries)
        declared += info.size;
    if (declared > limits.maxTotalBytes)
        throw ZipError(ZipErrorKind::LimitExceeded, "The zip archive unpacks to more than " +
                                                        std::to_string(limits.maxTotalBytes) +
                                                        " bytes");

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
    std::uint64_t total = 0;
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
        fs::path current = root;
        std::string blocked;
        const std::size_t folders = info.isDirectory ? segments->size() : segments->size() - 1;
        for (std::size_t i = 0; i < folders && blocked.empty(); ++i) {
            current /= (*segments)[i];
            struct stat st{};
            if (::lstat(current.c_str(), &st) != 0) {
                if (errno != ENOENT)
                    throwErrno(ZipErrorKind::FileSystem, "Could not read " + current.string());
                if (::mkdir(current.c_str(), 0777) != 0 && errno != EEXIST)
                    throwErrno(ZipErrorKind::FileSystem, "Could not create " + current.string());
            } else if (S_ISLNK(st.st_mode)) {
                blocked = "its path passes through a link";
            } else if (!S_ISDIR(st.st_mode)) {
                blocked = "a file stands where its folder should be";
            }
        }
        if (!blocked.empty()) {
            skip(blocked);
            continue;
        }
        if (info.isDirectory)
            continue;

        const fs::path target = current / segments->back();
        struct stat st{};
        if (::lstat(target.c_str(), &st) == 0) {
            if (S_ISLNK(st.st_mode)) {
                skip("a link stands at its place");
                continue;
            }
            if (S_ISDIR(st.st_mode)) {
                skip("a folder stands at its place");
                continue;
            }
        }

        const fs::path tmp = siblingTempPath(target);
        int fd = createExclusive(tmp);
        if (fd < 0)
            throwErrno(ZipErrorKind::FileSystem, "Could not write " + target.string());
        try {
            d.inflate(index, limits.maxEntryBytes, &total, limits.maxTotalBytes,
                      [&](const char *data, std::size_t size) {
                          if (!writeAll(fd, data, size))
                              throwErrno(ZipErrorKind::FileSystem,
                                         "Could not write " + target.string());
                      });
            const int closed = ::close(fd);
            fd = -1;
            if (closed != 0)
                throwErrno(ZipErrorKind::FileSystem, "Could not write " + target.string());
        } catch (...) {
            if (fd >= 0)
                ::close(fd);
            ::unlink(tmp.c_str());
            throw;
        }
        if (::rename(tmp.c_str(), target.c_str()) != 0) {
            const int savedErrno = errno;
            ::unlink(tmp.c_str());
            errno = savedErrno;
            throwErrno(ZipErrorKind::FileSystem, "Could not write " + target.string());
        }
        result.files.push_back(target);
    }
    return result;
}

} // namespace tavrel
