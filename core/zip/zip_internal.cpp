/*
 * Supports replacing archives on disk and correcting their headers. Temporary names are made and
 * recognised from one shared prefix, files are created exclusively, and file and folder are
 * flushed separately. Entry names are split into segments, refused if they climb or are absolute,
 * and rejoined in one form. The UTF-8 marking works backwards from the end of an archive: the end
 * record gives the central directory, whose headers give the local ones. It changes flag bits in
 * place, so no offset or size moves.
 */
#include "core/zip/zip_internal.h"

#include <algorithm>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tavrel::zipdetail {

namespace fs = std::filesystem;

namespace {

// Assembles the little-endian value byte by byte, so neither host byte order nor alignment
// matters.
std::uint16_t get16(const unsigned char *p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

// Each byte is widened before its shift, as a top byte of 0x80 or more would not fit a signed int.
// The bytes 50 4b 03 04 give 0x04034b50.
std::uint32_t get32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

void put16(unsigned char *p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v & 0xff);
    p[1] = static_cast<unsigned char>(v >> 8);
}

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
// Bit 11 of an entry's general purpose flags.
constexpr std::uint16_t kUtf8NameFlag = 0x0800;

// Owns a descriptor for one scope, so the throws in the functions below still close it. A negative
// value, from a failed open, is held but not closed.
class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Moves all bytes with pread or pwrite, retrying interrupted and short transfers.
template <class Transfer, class Byte>
bool transferAt(Transfer transfer, int fd, Byte *buffer, std::size_t size, off_t offset)
{
    while (size > 0) {
        ssize_t n = transfer(fd, buffer, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero from pread means the end of the file; trying again would loop forever.
        if (n <= 0)
            return false;
        // If 60 of 100 bytes at offset 40 were moved, the next round asks for 40 bytes at offset
        // 100.
        buffer += n;
        size -= std::size_t(n);
        offset += n;
    }
    return true;
}

bool readAt(int fd, unsigned char *buffer, std::size_t size, off_t offset)
{
    return transferAt(::pread, fd, buffer, size, offset);
}

bool writeAt(int fd, const unsigned char *buffer, std::size_t size, off_t offset)
{
    return transferAt(::pwrite, fd, buffer, size, offset);
}

[[noreturn]] void throwMalformed(const fs::path &path)
{
    throw ZipError(ZipErrorKind::InvalidArchive,
                   "The archive written to " + path.string() + " is malformed");
}

} // namespace

std::string errorText(zip_error_t *error)
{
    return zip_error_strerror(error);
}

std::string errorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The text is copied before zip_error_fini, which may release it.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Must directly follow the failing call, since a later one may overwrite errno.
[[noreturn]] void throwErrno(ZipErrorKind kind, const std::string &what)
{
    throw ZipError(kind, what + ": " + std::generic_category().message(errno));
}

namespace {

// 16 hex digits hold the 64 bits of one random number.
constexpr std::size_t kTempSuffixDigits = 16;
constexpr std::size_t kLibzipTempLetters = 6;

std::string tempPrefixFor(const std::string &fileName)
{
    return "." + fileName + ".tmp-";
}

// Lower case only, matching what "%016llx" prints in tempNameFor.
bool isLowerHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool isLetterOrDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

std::string tempNameFor(const std::string &fileName)
{
    // One engine per thread needs no lock. The name is only unlikely to be taken; O_EXCL in
    // createExclusiveAt settles it.
    thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[kTempSuffixDigits + 1];
    // The zero padding keeps the suffix at 16 digits, which isTempNameFor relies on: 0x1f becomes
    // "000000000000001f".
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    return tempPrefixFor(fileName) + suffix;
}

bool isTempNameFor(std::string_view name, const std::string &fileName)
{
    const std::string prefix = tempPrefixFor(fileName);
    if (!name.starts_with(prefix))
        return false;
    name.remove_prefix(prefix.size());
    // The length is tested first, as begin() + 16 would otherwise run past the end.
    if (name.size() < kTempSuffixDigits ||
        !std::all_of(name.begin(), name.begin() + kTempSuffixDigits, isLowerHexDigit))
        return false;
    name.remove_prefix(kTempSuffixDigits);
    if (name.empty())
        return true;
    // For "show.zip", the 16 digits may be followed by ".aB3xYz", 7 characters, but not by ".aB3".
    return name.size() == 1 + kLibzipTempLetters && name.front() == '.' &&
           std::all_of(name.begin() + 1, name.end(), isLetterOrDigit);
}

fs::path siblingTempPath(const fs::path &target)
{
    for (;;) {
        fs::path candidate = target.parent_path() / tempNameFor(target.filename().string());
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link counts as taken. If the status
        // cannot be read, exists gives false and the candidate is returned, leaving the error to
        // whoever creates the file.
        if (!fs::exists(fs::symlink_status(candidate, ec)))
            return candidate;
    }
}

int createExclusive(const fs::path &path)
{
    return createExclusiveAt(AT_FDCWD, path.string());
}

int createExclusiveAt(int dirFd, const std::string &name)
{
    int fd;
    do {
        // O_EXCL makes an existing name fail with EEXIST instead of being opened. The caller owns
        // the descriptor returned.
        fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Writes at the descriptor's current position, unlike writeAt. After a failure some of the bytes
// may already be written.
bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

void syncFile(const fs::path &path)
{
    // Reading rights are enough: fsync flushes the file's data, including what was written through
    // other descriptors.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throwErrno(ZipErrorKind::FileSystem, "Could not open " + path.string());
    if (::fsync(fd.get()) != 0)
        throwErrno(ZipErrorKind::FileSystem, "Could not flush " + path.string() + " to disk");
}

void syncDirectory(const fs::path &dir)
{
    // The parent path of a bare name such as "show.zip" is empty and stands for the current
    // folder.
    Fd fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        throwErrno(ZipErrorKind::FileSystem, "Could not open " + dir.string());
    if (::fsync(fd.get()) != 0)
        throwErrno(ZipErrorKind::FileSystem, "Could not flush " + dir.string() + " to disk");
}

// "a/./b//c" gives a, b, c, and "a/../b" gives nullopt. "." gives an empty list, which
// normalisedPath turns into nullopt.
std::optional<std::vector<std::string>> safeSegments(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return std::nullopt;
    std::vector<std::string> segments;
    std::string current;
    auto finish = [&]() -> bool {
        // Only a segment that is exactly ".." is refused; "..a" is an ordinary name.
        if (current == "..")
            return false;
        if (!current.empty() && current != ".")
            segments.push_back(current);
        current.clear();
        return true;
    };
    for (char c : name) {
        if (c == '/' || c == '\\') {
            if (!finish())
                return std::nullopt;
        } else {
            current += c;
        }
    }
    // The last segment has no separator after it, so the ".." of "a/.." is caught here.
    if (!finish())
        return std::nullopt;
    return segments;
}

std::optional<std::string> normalisedPath(std::string_view name)
{
    const auto segments = safeSegments(name);
    if (!segments || segments->empty())
        return std::nullopt;
    std::string path;
    for (const std::string &segment : *segments) {
        if (!path.empty())
            path += '/';
        path += segment;
    }
    return path;
}

namespace {

constexpr std::size_t kEndRecordSize = 22;
// The end record sits in the last 22 bytes plus a comment of up to 65535 bytes.
constexpr std::size_t kLongestTail = kEndRecordSize + 0xffff;

struct EndRecord
{
    std::uint16_t count = 0;
    std::uint32_t directorySize = 0;
    std::uint32_t directoryOffset = 0;
    // Set when the fields above may be placeholders, with the real values in Zip64 records.
    bool zip64 = false;
};

// The end record in the last tailSize bytes of an archive, the one nearest the end.
std::optional<EndRecord> findEndRecord(const unsigned char *tail, std::size_t tailSize)
{
    // Keeps the unsigned subtraction below from wrapping.
    if (tailSize < kEndRecordSize)
        return std::nullopt;
    // The decrement happens in the test, so i runs from tailSize - 22 down to 0: with 30 bytes,
    // from 8.
    for (std::size_t i = tailSize - kEndRecordSize + 1; i-- > 0;) {
        const unsigned char *p = tail + i;
        // The comment length must lead exactly to the end of the tail, which passes over most
        // chance signatures inside a comment.
        if (get32(p) != kEndSignature || i + kEndRecordSize + get16(p + 20) != tailSize)
            continue;
        EndRecord end{get16(p + 10), get32(p + 12), get32(p + 16), false};
        end.zip64 = end.count == 0xffff || end.directorySize == 0xffffffff ||
                    end.directoryOffset == 0xffffffff ||
                    (i >= 20 && get32(p - 20) == kZip64LocatorSignature);
        return end;
    }
    return std::nullopt;
}

// Sets the flag in each central header of the directory and hands markLocal each one's local
// header offset; false when the directory does not hold its count of headers.
template <class MarkLocal>
bool markCentralHeaders(unsigned char *directory, std::size_t size, std::uint16_t count,
                        MarkLocal markLocal)
{
    std::size_t at = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        // Checks the 46 fixed bytes before they are read. A wrong name, extra or comment length
        // shows when the next header is not where it should be.
        if (at + 46 > size || get32(directory + at) != kCentralHeaderSignature)
            return false;
        unsigned char *header = directory + at;
        put16(header + 8, get16(header + 8) | kUtf8NameFlag);
        markLocal(get32(header + 42));
        // The three lengths are name, extra field and comment: a 5-byte name with neither of the
        // others moves on 51 bytes.
        at += 46 + std::size_t(get16(header + 28)) + get16(header + 30) + get16(header + 32);
    }
    return true;
}

} // namespace

// Local headers are rewritten on disk during the walk and the central directory in one piece after
// it, so a throw midway can leave some local flags set and the directory as it was.
void markNamesUtf8(const fs::path &path, LocalHeaders localHeaders)
{
    Fd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (fd.get() < 0)
        throwErrno(ZipErrorKind::FileSystem, "Could not open " + path.string());
    struct stat st
    {
    };
    if (::fstat(fd.get(), &st) != 0)
        throwErrno(ZipErrorKind::FileSystem, "Could not read " + path.string());
    const off_t size = st.st_size;
    if (size < off_t(kEndRecordSize))
        throwMalformed(path);

    const off_t tailSize = std::min<off_t>(size, off_t(kLongestTail));
    std::vector<unsigned char> tail(static_cast<std::size_t>(tailSize));
    if (!readAt(fd.get(), tail.data(), tail.size(), size - tailSize))
        throwErrno(ZipErrorKind::FileSystem, "Could not read " + path.string());
    const std::optional<EndRecord> end = findEndRecord(tail.data(), tail.size());
    if (!end)
        throwMalformed(path);
    // Comes before the bounds check, which Zip64 placeholder values would fail.
    if (end->zip64)
        return;
    // Added as off_t, not in 32 bits, and checked before the size is used to allocate.
    if (off_t(end->directoryOffset) + off_t(end->directorySize) > size)
        throwMalformed(path);

    std::vector<unsigned char> directory(end->directorySize);
    if (!readAt(fd.get(), directory.data(), directory.size(), end->directoryOffset))
        throwErrno(ZipErrorKind::FileSystem, "Could not read " + path.string());
    const auto markLocal = [&](std::uint32_t localOffset) {
        // 0xffffffff says that the real offset lies in a Zip64 extra field, so there is no header
        // to seek here.
        if (localHeaders == LocalHeaders::Marked || localOffset == 0xffffffff)
            return;
        // Signature, version and flags: 4 + 2 + 2 bytes. Only the last two are written back.
        unsigned char local[8];
        if (!readAt(fd.get(), local, sizeof local, localOffset) ||
            get32(local) != kLocalHeaderSignature)
            throwMalformed(path);
        put16(local + 6, get16(local + 6) | kUtf8NameFlag);
        if (!writeAt(fd.get(), local + 6, 2, off_t(localOffset) + 6))
            throwErrno(ZipErrorKind::FileSystem, "Could not write " + path.string());
    };
    if (!markCentralHeaders(directory.data(), directory.size(), end->count, markLocal))
        throwMalformed(path);
    if (!writeAt(fd.get(), directory.data(), directory.size(), end->directoryOffset))
        throwErrno(ZipErrorKind::FileSystem, "Could not write " + path.string());
}

bool markCentralDirectoryUtf8(unsigned char *bytes, std::size_t size, std::uint64_t start)
{
    const std::size_t tailSize = std::min(size, kLongestTail);
    const std::optional<EndRecord> end = findEndRecord(bytes + size - tailSize, tailSize);
    // The offset is compared with start before the subtraction, which would wrap. With start 1000,
    // size 500, directory offset 1200 and directory size 278, the directory begins at byte 200 and
    // ends at 478, leaving 22 for the end record.
    if (!end || end->zip64 || end->directoryOffset < start ||
        end->directoryOffset - start + end->directorySize > size)
        return false;
    // Local headers are left alone, as they may lie before start and so outside these bytes.
    return markCentralHeaders(bytes + (end->directoryOffset - start), end->directorySize,
                              end->count, [](std::uint32_t) {});
}

zip_int64_t zipCommandBitmap(std::initializer_list<zip_source_cmd_t> commands)
{
    zip_int64_t bitmap = 0;
    // Combined with OR, so order and repeats do not matter; an empty list gives 0.
    for (const zip_source_cmd_t command : commands)
        bitmap |= ZIP_SOURCE_MAKE_COMMAND_BITMASK(command);
    return bitmap;
}

} // namespace tavrel::zipdetail
