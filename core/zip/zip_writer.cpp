#include "core/zip/zip_writer.h"

#include "core/zip/file_read_ahead.h"
#include "core/zip/warm_blocks.h"
#include "core/zip/zip_crc32.h"
#include "core/zip/zip_internal.h"

#include <QString>

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <initializer_list>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <thread>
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
    fs::path source; // for an open file, a name that opens it
    QByteArray data;
    ZipCompression compression;
    int fd = -1; // an open file, the caller's
    struct stat status
    {
    }; // a file's, taken when the commit checks it
};

// A name that opens the file behind a descriptor of this process, for libzip's file source.
fs::path descriptorPath(int fd)
{
    return fs::path("/proc/self/fd") / std::to_string(fd);
}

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

constexpr std::size_t kReadBufferBytes = 256 * 1024;

bool isStoredBlocks(const ZipCompression &compression)
{
    return compression.method == ZipCompression::Method::Deflate &&
           compression.level == ZipCompression::kStoredBlocksLevel;
}

// The end record of an archive without entries; libzip writes no file at all for one.
constexpr char kEmptyArchive[22] = {0x50, 0x4b, 0x05, 0x06};

// Feeds libzip an entry that is deflate data already: the content cut into stored blocks,
// deflate's block type that holds bytes as they are. libzip copies such data unchanged and takes
// the CRC from the source's last stat, so the entry is method 8 at the cost of a copy, where
// zlib at any level (libzip reads level 0 as 9) would search every byte for repeats.
class StoredBlocksSource final
{
public:
    // libzip reads the entries one at a time, so the sources of one archive share the buffer
    // they read their files into (empty until one does). An open file (fd >= 0) is read where it
    // is, from its start, and left open; otherwise path is opened for the reading. The file comes
    // from the read-ahead, as its file aheadIndex, while the read-ahead serves it.
    static zip_source_t *fromFile(zip_t *za, const fs::path &path, int fd, const struct stat &st,
                                  std::vector<char> *buffer, FileReadAhead *readAhead,
                                  std::size_t aheadIndex)
    {
        auto *state = new StoredBlocksSource(std::uint64_t(st.st_size), st.st_mtime);
        state->m_path = path;
        state->m_givenFd = fd;
        state->m_buffer = buffer;
        state->m_readAhead = readAhead;
        state->m_aheadIndex = aheadIndex;
        return state->attach(za);
    }
    static zip_source_t *fromBytes(zip_t *za, const QByteArray &data)
    {
        auto *state = new StoredBlocksSource(std::uint64_t(data.size()), std::time(nullptr));
        state->m_memory = data;
        return state->attach(za);
    }

private:
    static constexpr std::uint64_t kMaxBlock = 65535;
    static constexpr std::size_t kHeaderBytes = 5;

    StoredBlocksSource(std::uint64_t size, time_t mtime) : m_size(size), m_mtime(mtime)
    {
        zip_error_init(&m_error);
    }
    ~StoredBlocksSource()
    {
        closeFile();
        zip_error_fini(&m_error);
    }

    zip_source_t *attach(zip_t *za)
    {
        zip_source_t *source = zip_source_function(za, &StoredBlocksSource::callback, this);
        if (!source)
            delete this;
        return source;
    }

    std::uint64_t compressedSize() const
    {
        const std::uint64_t blocks =
            std::max<std::uint64_t>(1, (m_size + kMaxBlock - 1) / kMaxBlock);
        return m_size + blocks * kHeaderBytes;
    }

    void closeFile()
    {
        if (m_fromReadAhead)
            m_readAhead->done();
        m_fromReadAhead = false;
        if (m_fd >= 0 && m_fd != m_givenFd)
            ::close(m_fd);
        m_fd = -1;
    }

    zip_int64_t fail(int zipCode, int systemCode)
    {
        zip_error_set(&m_error, zipCode, systemCode);
        return -1;
    }

    zip_int64_t open()
    {
        m_read = 0;
        m_blockLeft = 0;
        m_headerLeft = 0;
        m_lastBlockStarted = false;
        m_crc = 0;
        m_bufferAt = m_bufferEnd = 0;
        if (m_path.empty())
            return 0;
        FileReadAhead::Failure opened;
        if (m_readAhead && m_readAhead->take(m_aheadIndex, opened)) {
            if (opened)
                return fail(opened.zipError, opened.systemError);
            m_fromReadAhead = true;
            return 0;
        }
        if (const FileReadAhead::Failure failure = openSizedFile(m_path, m_givenFd, m_size, m_fd))
            return fail(failure.zipError, failure.systemError);
        return 0;
    }

    // The next bytes of content, at most `wanted`; empty, with the error set, on a read error.
    std::pair<const char *, std::size_t> content(std::size_t wanted)
    {
        if (m_path.empty())
            return {m_memory.constData() + m_read, wanted};
        if (m_fromReadAhead && m_bufferAt == m_bufferEnd) {
            const FileReadAhead::Piece piece = m_readAhead->next();
            if (piece.failure || piece.size == 0) {
                fail(piece.failure ? piece.failure.zipError : ZIP_ER_READ,
                     piece.failure ? piece.failure.systemError : EIO);
                return {nullptr, 0};
            }
            m_piece = piece.data;
            m_bufferAt = 0;
            m_bufferEnd = piece.size;
            m_crc = piece.crc;
        } else if (m_bufferAt == m_bufferEnd) {
            if (m_buffer->empty())
                m_buffer->resize(kReadBufferBytes);
            const std::size_t toRead =
                std::size_t(std::min<std::uint64_t>(m_buffer->size(), m_size - m_read));
            ssize_t got;
            do {
                got = ::pread(m_fd, m_buffer->data(), toRead, off_t(m_read));
            } while (got < 0 && errno == EINTR);
            if (got <= 0) {
                fail(ZIP_ER_READ, errno ? errno : EIO);
                return {nullptr, 0};
            }
            m_piece = m_buffer->data();
            m_bufferAt = 0;
            m_bufferEnd = std::size_t(got);
            // One call over the whole read costs less than one per piece handed to libzip.
            m_crc = zipCrc32(m_crc, m_buffer->data(), m_bufferEnd);
        }
        return {m_piece + m_bufferAt, std::min(wanted, m_bufferEnd - m_bufferAt)};
    }

    zip_int64_t read(unsigned char *out, std::size_t length)
    {
        std::size_t written = 0;
        while (written < length) {
            if (m_headerLeft > 0) {
                const std::size_t n = std::min(m_headerLeft, length - written);
                std::memcpy(out + written, m_header + (kHeaderBytes - m_headerLeft), n);
                m_headerLeft -= n;
                written += n;
                continue;
            }
            if (m_blockLeft == 0) {
                if (m_lastBlockStarted)
                    break;
                const auto blockSize = std::uint16_t(std::min(kMaxBlock, m_size - m_read));
                m_lastBlockStarted = m_read + blockSize == m_size;
                m_header[0] = m_lastBlockStarted ? 1 : 0; // BFINAL, BTYPE 00: stored
                m_header[1] = static_cast<unsigned char>(blockSize & 0xff);
                m_header[2] = static_cast<unsigned char>(blockSize >> 8);
                m_header[3] = static_cast<unsigned char>(~blockSize & 0xff);
                m_header[4] = static_cast<unsigned char>((~blockSize >> 8) & 0xff);
                m_headerLeft = kHeaderBytes;
                m_blockLeft = blockSize;
                continue;
            }
            const auto [data, n] =
                content(std::size_t(std::min<std::uint64_t>(m_blockLeft, length - written)));
            if (!data)
                return -1;
            std::memcpy(out + written, data, n);
            if (m_path.empty())
                m_crc = zipCrc32(m_crc, data, n);
            else
                m_bufferAt += n;
            m_read += n;
            m_blockLeft -= n;
            written += n;
        }
        return zip_int64_t(written);
    }

    zip_int64_t stat(zip_stat_t *st) const
    {
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_MTIME;
        st->size = m_size;
        st->comp_size = compressedSize();
        st->comp_method = ZIP_CM_DEFLATE;
        st->mtime = m_mtime;
        if (m_lastBlockStarted && m_blockLeft == 0 && m_headerLeft == 0) {
            st->valid |= ZIP_STAT_CRC;
            st->crc = zip_uint32_t(m_crc);
        }
        return sizeof(*st);
    }

    static zip_int64_t callback(void *userdata, void *data, zip_uint64_t length,
                                zip_source_cmd_t command)
    {
        auto *self = static_cast<StoredBlocksSource *>(userdata);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            return self->open();
        case ZIP_SOURCE_READ:
            return self->read(static_cast<unsigned char *>(data), std::size_t(length));
        case ZIP_SOURCE_CLOSE:
            self->closeFile();
            return 0;
        case ZIP_SOURCE_STAT:
            if (length < sizeof(zip_stat_t))
                return self->fail(ZIP_ER_INVAL, 0);
            return self->stat(static_cast<zip_stat_t *>(data));
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->m_error, data, length);
        case ZIP_SOURCE_FREE:
            delete self;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zipCommandBitmap({ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                     ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE});
        default:
            return self->fail(ZIP_ER_OPNOTSUPP, 0);
        }
    }

    fs::path m_path; // empty for content in memory
    QByteArray m_memory;
    std::uint64_t m_size;
    time_t m_mtime;
    int m_givenFd = -1;
    int m_fd = -1;
    std::vector<char> *m_buffer = nullptr;
    FileReadAhead *m_readAhead = nullptr; // outlives the source
    std::size_t m_aheadIndex = 0;
    bool m_fromReadAhead = false;  // this opening's content comes from it
    const char *m_piece = nullptr; // what is read, in the buffer or the read-ahead's
    std::size_t m_bufferAt = 0;
    std::size_t m_bufferEnd = 0;
    std::uint64_t m_read = 0; // content given to libzip so far
    std::uint64_t m_blockLeft = 0;
    unsigned char m_header[kHeaderBytes] = {};
    std::size_t m_headerLeft = 0;
    bool m_lastBlockStarted = false;
    std::uint32_t m_crc = 0;
    zip_error_t m_error;
};

// The archive file as libzip's write target. libzip hands over its data in 8 KiB pieces and a
// stdio file passes them on page by page; gathered into large writes, the kernel's page cache
// costs a fraction as much per byte. The writes go out in their order on a thread of their own,
// so the copying into the page cache overlaps the packing of what follows; a failed one fails
// the next write libzip makes, or the commit. What is written is sent on to the disk every few
// MiB, so the disk writes while the rest is packed, and every few MiB more a third thread asks
// for what is written to be made durable: on a disk with a cache of its own (a virtual machine's
// above all) a single fsync at the end would wait for the whole archive to leave that cache, so
// the final fsync waits only for the tail.
class ArchiveFileTarget final
{
public:
    explicit ArchiveFileTarget(fs::path path) : m_path(std::move(path))
    {
        zip_error_init(&m_error);
        m_buffer.reserve(kBufferBytes);
    }
    ~ArchiveFileTarget()
    {
        stopWriting(Pending::Dropped);
        if (m_fd >= 0)
            ::close(m_fd);
        zip_error_fini(&m_error);
    }
    ArchiveFileTarget(const ArchiveFileTarget &) = delete;
    ArchiveFileTarget &operator=(const ArchiveFileTarget &) = delete;

    // The source libzip owns; this object outlives it.
    zip_source_t *create(zip_error_t *error)
    {
        return zip_source_function_create(&ArchiveFileTarget::callback, this, error);
    }

    // Readies the memory the target writes through (warmBlocks).
    static void warmUp() { warmBlocks(kBufferBytes, kBuffers); }

    // How many local headers went out with the UTF-8 name flag set.
    std::size_t markedLocalHeaders() const { return m_markedLocalHeaders; }
    // Whether the central directory went out with the flag set in every header.
    bool directoryMarked() const { return m_directoryMarked; }

private:
    static constexpr std::size_t kBufferBytes = 1024 * 1024;
    static constexpr char kLocalHeaderMagic[4] = {'P', 'K', 3, 4};
    static constexpr std::size_t kLocalHeaderBytes = 30;
    static constexpr std::size_t kFlagsHighByte = 7; // of the general purpose flags at 6
    static constexpr unsigned kUtf8NameFlagHighBit = 0x08;
    static constexpr std::uint64_t kWritebackBytes = 8 * 1024 * 1024;
    // Enough to keep the writer busy: each buffer more costs a page fault per page the first time
    // it fills, dearer than the copy itself where memory is mapped by a hypervisor.
    static constexpr std::size_t kMaxPending = 2;
    // The one being filled, those pending and the one being written.
    static constexpr std::size_t kBuffers = kMaxPending + 2;
    // Each sync makes the file system commit its journal too: a handful per archive.
    static constexpr std::uint64_t kSyncBytes = 16 * 1024 * 1024;

    zip_int64_t fail(int zipCode, int systemCode)
    {
        zip_error_set(&m_error, zipCode, systemCode);
        return -1;
    }

    struct Piece
    {
        WarmBytes bytes;
        std::uint64_t offset = 0;
    };
    enum class Pending { Written, Dropped };

    // Hands the buffer to the writing thread; false, with the error set, when a write failed.
    bool flush()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_pending.size() < kMaxPending || m_writeErrno; });
        if (m_writeErrno) {
            fail(ZIP_ER_WRITE, m_writeErrno);
            return false;
        }
        if (m_buffer.empty())
            return true;
        const std::uint64_t offset = m_bufferStart;
        m_bufferStart += m_buffer.size();
        m_pending.push_back({std::move(m_buffer), offset});
        m_buffer.clear();
        if (!m_spare.empty()) {
            m_buffer = std::move(m_spare.back());
            m_spare.pop_back();
        }
        lock.unlock();
        m_changed.notify_all();
        m_buffer.reserve(kBufferBytes);
        return true;
    }

    // On the writing thread.
    void writeInOrder()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return !m_pending.empty() || m_stopping; });
            if (m_pending.empty())
                return;
            Piece piece = std::move(m_pending.front());
            m_pending.pop_front();
            const bool skip = m_writeErrno != 0 || m_dropPending;
            lock.unlock();
            const int error = skip ? 0 : writePiece(piece);
            lock.lock();
            if (error && !m_writeErrno)
                m_writeErrno = error;
            m_writtenBytes += piece.bytes.size();
            piece.bytes.clear();
            m_spare.push_back(std::move(piece.bytes));
            m_changed.notify_all();
        }
    }

    // On the syncing thread, until the writing stops. A failed sync fails the archive as a
    // failed write does.
    void syncWhileWriting()
    {
        std::unique_lock lock(m_mutex);
        std::uint64_t synced = 0;
        for (;;) {
            m_changed.wait(lock, [&] {
                return m_stopping || m_writeErrno || m_writtenBytes >= synced + kSyncBytes;
            });
            if (m_stopping || m_writeErrno)
                return;
            const std::uint64_t written = m_writtenBytes;
            lock.unlock();
            int error = 0;
            while (::fdatasync(m_fd) != 0) {
                if (errno != EINTR) {
                    error = errno;
                    break;
                }
            }
            lock.lock();
            synced = written;
            if (error && !m_writeErrno)
                m_writeErrno = error;
            m_changed.notify_all();
        }
    }

    // On the writing thread: 0, or the errno of the failure.
    int writePiece(const Piece &piece)
    {
        std::size_t done = 0;
        while (done < piece.bytes.size()) {
            const ssize_t n = ::pwrite(m_fd, piece.bytes.data() + done, piece.bytes.size() - done,
                                       off_t(piece.offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : EIO;
            done += std::size_t(n);
        }
        // Only starts the writing; fsync reports its errors.
        const std::uint64_t end = piece.offset + piece.bytes.size();
        if (end >= m_writtenBack + kWritebackBytes) {
            ::sync_file_range(m_fd, off_t(m_writtenBack), off_t(end - m_writtenBack),
                              SYNC_FILE_RANGE_WRITE);
            m_writtenBack = end;
        }
        return 0;
    }

    // Waits for the writing thread to write, or drop, what it was handed, and for both threads to
    // end. The errno of a failed write or sync, or 0.
    int stopWriting(Pending pending)
    {
        if (!m_writer.joinable())
            return m_writeErrno;
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_dropPending = pending == Pending::Dropped;
        }
        m_changed.notify_all();
        m_writer.join();
        if (m_syncer.joinable())
            m_syncer.join();
        return m_writeErrno;
    }

    zip_int64_t beginWrite()
    {
        m_markedLocalHeaders = 0;
        m_directoryMarked = false;
        m_headerComes = false;
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0)
            return fail(ZIP_ER_TMPOPEN, errno);
        m_bufferStart = m_position = m_size = m_writtenBack = 0;
        m_buffer.clear();
        m_pending.clear();
        m_stopping = m_dropPending = false;
        m_writeErrno = 0;
        m_writtenBytes = 0;
        try {
            m_writer = std::thread([this] { writeInOrder(); });
            m_syncer = std::thread([this] { syncWhileWriting(); });
        } catch (const std::system_error &error) {
            rollbackWrite();
            return fail(ZIP_ER_TMPOPEN, error.code().value());
        }
        return 0;
    }

    // Writes at the position. What falls inside the buffer is written there: libzip goes back
    // after each entry to write its header again, and for all but large entries that header is
    // still in the buffer, so the buffer goes out whole rather than once or twice per entry.
    zip_int64_t write(const char *data, std::size_t length)
    {
        const std::uint64_t bufferEnd = m_bufferStart + m_buffer.size();
        const bool outside = m_position < m_bufferStart || m_position > bufferEnd;
        if (outside || (m_position == bufferEnd && m_buffer.size() + length > kBufferBytes)) {
            if (!flush())
                return -1;
            m_bufferStart = m_position;
        }
        const std::size_t at = std::size_t(m_position - m_bufferStart);
        const std::size_t inside = std::min(length, m_buffer.size() - at);
        std::memcpy(m_buffer.data() + at, data, inside);
        m_buffer.insert(m_buffer.end(), data + inside, data + length);
        // libzip seeks back only to write an entry's local header again once its data is out,
        // with the CRC and sizes; its fixed part comes in one piece. The name flag is set there,
        // while the header is still in memory, rather than in the file afterwards.
        if (m_headerComes && length >= kLocalHeaderBytes &&
            std::memcmp(data, kLocalHeaderMagic, sizeof kLocalHeaderMagic) == 0) {
            m_buffer[at + kFlagsHighByte] |= char(kUtf8NameFlagHighBit);
            ++m_markedLocalHeaders;
        }
        m_headerComes = false;
        m_position += length;
        m_size = std::max(m_size, m_position);
        if (m_buffer.size() >= kBufferBytes && !flush())
            return -1;
        return zip_int64_t(length);
    }

    zip_int64_t seekWrite(void *data, std::size_t length)
    {
        const zip_int64_t offset =
            zip_source_seek_compute_offset(m_position, m_size, data, length, &m_error);
        if (offset < 0)
            return -1;
        m_headerComes = std::uint64_t(offset) < m_position;
        m_position = std::uint64_t(offset);
        return 0;
    }

    zip_int64_t commitWrite()
    {
        // The directory and the end record come last: mostly still in the buffer, where the
        // flags are set without reading and writing the file again.
        m_directoryMarked =
            m_bufferStart + m_buffer.size() == m_size &&
            markCentralDirectoryUtf8(reinterpret_cast<unsigned char *>(m_buffer.data()),
                                     m_buffer.size(), m_bufferStart);
        if (!flush())
            return -1;
        if (const int error = stopWriting(Pending::Written))
            return fail(ZIP_ER_WRITE, error);
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            return fail(ZIP_ER_WRITE, errno);
        return 0;
    }

    void rollbackWrite()
    {
        stopWriting(Pending::Dropped);
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
            ::unlink(m_path.c_str());
        }
    }

    static zip_int64_t callback(void *userdata, void *data, zip_uint64_t length,
                                zip_source_cmd_t command)
    {
        auto *self = static_cast<ArchiveFileTarget *>(userdata);
        switch (command) {
        case ZIP_SOURCE_STAT:
            // No archive there yet: libzip starts a new one.
            return self->fail(ZIP_ER_READ, ENOENT);
        case ZIP_SOURCE_OPEN:
        case ZIP_SOURCE_READ:
        case ZIP_SOURCE_SEEK:
        case ZIP_SOURCE_TELL:
            return self->fail(ZIP_ER_OPNOTSUPP, 0);
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_BEGIN_WRITE:
            return self->beginWrite();
        case ZIP_SOURCE_WRITE:
            return self->write(static_cast<const char *>(data), std::size_t(length));
        case ZIP_SOURCE_SEEK_WRITE:
            return self->seekWrite(data, std::size_t(length));
        case ZIP_SOURCE_TELL_WRITE:
            return zip_int64_t(self->m_position);
        case ZIP_SOURCE_COMMIT_WRITE:
            return self->commitWrite();
        case ZIP_SOURCE_ROLLBACK_WRITE:
            self->rollbackWrite();
            return 0;
        case ZIP_SOURCE_REMOVE:
            ::unlink(self->m_path.c_str());
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->m_error, data, length);
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zipCommandBitmap(
                {ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                 ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                 ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE,
                 ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
                 ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE});
        default:
            return self->fail(ZIP_ER_OPNOTSUPP, 0);
        }
    }

    fs::path m_path;
    int m_fd = -1;
    WarmBytes m_buffer;
    std::uint64_t m_bufferStart = 0; // where the buffer's first byte goes in the file
    std::uint64_t m_position = 0;    // where the next write goes
    std::uint64_t m_size = 0;
    std::uint64_t m_writtenBack = 0; // sent to the disk before this offset, by the writer
    bool m_headerComes = false;      // the next write is a local header written again
    std::size_t m_markedLocalHeaders = 0;
    bool m_directoryMarked = false;

    std::thread m_writer;
    std::thread m_syncer;
    std::mutex m_mutex; // guards what follows
    std::condition_variable m_changed;
    std::deque<Piece> m_pending;
    std::vector<WarmBytes> m_spare; // written buffers, for reuse
    bool m_stopping = false;
    bool m_dropPending = false;
    std::uint64_t m_writtenBytes = 0; // by the writing thread so far
    int m_writeErrno = 0;             // of the first failed write or sync

    zip_error_t m_error;
};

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
        return ZipCompression::storedBlocks();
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

    void checkSourcesReadable()
    {
        for (PlannedEntry &entry : entries) {
            if (entry.kind != PlannedEntry::Kind::File)
                continue;
            const int fd =
                entry.fd >= 0 ? entry.fd : ::open(entry.source.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                throwErrno(ZipErrorKind::FileSystem, "Could not read " + entry.source.string());
            const bool regular = ::fstat(fd, &entry.status) == 0 && S_ISREG(entry.status.st_mode);
            if (fd != entry.fd)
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
        ArchiveFileTarget file(tmp);
        // The media are read and checksummed while libzip copies the ones before; the sources
        // that read from it are freed with the archive, before it.
        FileReadAhead readAhead;
        ZipHandle handle;
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t *output = file.create(&error);
        if (output)
            handle.archive = zip_open_from_source(output, ZIP_CREATE | ZIP_EXCL, &error);
        if (!handle.archive) {
            const std::string text = errorText(&error);
            zip_error_fini(&error);
            if (output)
                zip_source_free(output);
            throw ZipError(ZipErrorKind::FileSystem,
                           "Could not create " + tmp.string() + ": " + text);
        }
        zip_error_fini(&error);
        zip_t *za = handle.archive;
        // Started before libzip is given the entries, so the first are read when it asks.
        std::vector<std::size_t> aheadIndex(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const PlannedEntry &entry = entries[i];
            if (entry.kind == PlannedEntry::Kind::File && isStoredBlocks(entry.compression))
                aheadIndex[i] = readAhead.add(
                    {entry.source.native(), entry.fd, std::uint64_t(entry.status.st_size)});
        }
        readAhead.start();
        std::vector<char> readBuffer; // for the media the read-ahead does not serve
        auto fail = [&](const std::string &what) {
            throw ZipError(ZipErrorKind::FileSystem, what + ": " + zip_strerror(za));
        };

        for (std::size_t i = 0; i < entries.size(); ++i) {
            const PlannedEntry &entry = entries[i];
            zip_int64_t index = -1;
            if (entry.kind == PlannedEntry::Kind::Directory) {
                index = zip_dir_add(za, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
                if (index < 0)
                    fail("Could not add the folder entry \"" + entry.name + "\"");
                continue;
            }
            const bool deflate = entry.compression.method == ZipCompression::Method::Deflate;
            const bool storedBlocks = isStoredBlocks(entry.compression);
            const bool isFile = entry.kind == PlannedEntry::Kind::File;
            const struct stat &st = entry.status;

            zip_source_t *source = nullptr;
            if (storedBlocks)
                source = isFile
                             ? StoredBlocksSource::fromFile(za, entry.source, entry.fd, st,
                                                            &readBuffer, &readAhead, aheadIndex[i])
                             : StoredBlocksSource::fromBytes(za, entry.data);
            else if (isFile)
                source = zip_source_file(za, entry.source.c_str(), 0, -1);
            else
                source = zip_source_buffer(za, entry.data.constData(),
                                           zip_uint64_t(entry.data.size()), 0);
            if (!source)
                fail("Could not read the content of \"" + entry.name + "\"");
            index = zip_file_add(za, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(source);
                fail("Could not add the entry \"" + entry.name + "\"");
            }
            const int level = std::clamp(entry.compression.level, 1, 9);
            if (zip_set_file_compression(za, zip_uint64_t(index),
                                         deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                         deflate && !storedBlocks ? zip_uint32_t(level) : 0) != 0)
                fail("Could not set the compression of \"" + entry.name + "\"");
            // zip_source_file gives libzip the permission bits itself.
            if (isFile && storedBlocks &&
                zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                 zip_uint32_t(st.st_mode) << 16) != 0)
                fail("Could not set the permissions of \"" + entry.name + "\"");
        }
        if (zip_close(za) != 0)
            fail("Could not write " + target.string());
        handle.archive = nullptr;
        const bool localHeadersMarked = file.markedLocalHeaders() == entries.size();
        if (!file.directoryMarked() || !localHeadersMarked)
            markNamesUtf8(tmp, localHeadersMarked ? LocalHeaders::Marked : LocalHeaders::Unmarked);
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

void ZipWriter::addOpenFile(const std::string &entryName, int fd, ZipCompression compression)
{
    m_impl->add({PlannedEntry::Kind::File, entryName, descriptorPath(fd), {}, compression, fd});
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
    m_impl->walk(directory, prefix,
                 choose ? choose : ZipCompressionChooser(compressionForFileName));
}

namespace {

// Replacing a link would cut it; a commit writes where it points, as editors do. ec is set only
// when a link cannot be resolved.
fs::path writtenPath(const fs::path &target, std::error_code &ec)
{
    ec.clear();
    std::error_code missing;
    if (fs::is_symlink(fs::symlink_status(target, missing)))
        return fs::weakly_canonical(target, ec);
    return target;
}

} // namespace

void ZipWriter::loadLibrary()
{
    try {
        zip_error_t error;
        zip_error_init(&error);
        zip_error_fini(&error);
    } catch (const ZipError &) {
        // Reported by the archive that needs the library.
    }
}

void ZipWriter::readyMemory()
{
    try {
        ArchiveFileTarget::warmUp();
        FileReadAhead::warmUp();
    } catch (const std::bad_alloc &) {
        // The commit allocates what it needs itself.
    }
}

std::vector<fs::path> ZipWriter::leftoverTemporaries(const fs::path &target)
{
    std::error_code ec;
    const fs::path written = writtenPath(target, ec);
    if (ec)
        return {};
    fs::path folder = written.parent_path();
    if (folder.empty())
        folder = ".";
    const std::string fileName = written.filename().string();
    std::vector<fs::path> leftovers;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statusError;
        if (isTempNameFor(it->path().filename().string(), fileName) &&
            fs::is_regular_file(it->symlink_status(statusError)))
            leftovers.push_back(it->path());
    }
    return leftovers;
}

void ZipWriter::commit()
{
    Impl &d = *m_impl;
    if (d.spent)
        throw ZipError(ZipErrorKind::FileSystem,
                       "The archive " + d.target.string() + " has already been written");
    d.spent = true;

    std::error_code ec;
    const fs::path target = writtenPath(d.target, ec);
    if (ec)
        throw ZipError(ZipErrorKind::FileSystem,
                       "Could not resolve " + d.target.string() + ": " + ec.message());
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

    struct stat existing
    {
    };
    if (::stat(target.c_str(), &existing) == 0)
        ::chmod(tmp.c_str(), existing.st_mode & 07777);
    syncFile(tmp);
    if (::rename(tmp.c_str(), target.c_str()) != 0)
        throwErrno(ZipErrorKind::FileSystem, "Could not replace " + target.string());
    cleanup.keep = true;
    syncDirectory(folder);
}

} // namespace tavrel
