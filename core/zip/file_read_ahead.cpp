/*
 * Runs a producer and a consumer over one bounded queue: the reading thread posts an opening
 * result for each file, then its pieces with a running CRC, and the consumer calls take, next
 * until the content is given, then done. Both sides share the queue and its flags under one mutex
 * and wake each other through one condition variable. Buffers travel with the pieces and come back
 * through a spare list. Once the stopping flag is set it stays set, and each later take is
 * refused.
 */
#include "core/zip/file_read_ahead.h"

#include "core/zip/zip_crc32.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tavrel::zipdetail {

namespace {

constexpr std::size_t kPieceBytes = 256 * 1024;
// A few files ahead of the copying. More buffers would cost more than they save: each page of
// one costs a page fault the first time it fills.
constexpr std::size_t kAheadBytes = 1024 * 1024;
// An opening or a short piece counts as this much, so empty files cannot pile up unbounded.
constexpr std::size_t kLeastItemBytes = 4096;

// Posting adds this weight and removal subtracts the same, so both must use it. At 4096 for an
// opening, 1 MiB of queue holds at most 256 of them.
std::size_t weightOf(std::size_t size)
{
    return std::max(size, kLeastItemBytes);
}

} // namespace

// The blocks held at most: those ahead, the one the consumer holds and the one being read.
constexpr std::size_t kBlocks = kAheadBytes / kPieceBytes + 2;

FileReadAhead::~FileReadAhead()
{
    // The thread uses the members, so it must be joined before they go.
    stop();
}

void FileReadAhead::warmUp()
{
    warmBlocks(kPieceBytes, kBlocks);
}

std::size_t FileReadAhead::add(File file)
{
    m_files.push_back(std::move(file));
    return m_files.size() - 1;
}

void FileReadAhead::start()
{
    if (m_files.empty() || m_reader.joinable())
        return;
    // Set before the thread exists, so that a take right after start waits for the first item. If
    // no thread starts it goes back to true, and take finds an empty queue and refuses.
    m_finished = false;
    try {
        m_reader = std::thread([this] { readAll(); });
    } catch (const std::system_error &) {
        m_finished = true;
    }
}

void FileReadAhead::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // Wakes a reader that waits in post for room; one inside a read finishes it first and is then
    // refused by post.
    m_changed.notify_all();
    if (m_reader.joinable())
        m_reader.join();
}

bool FileReadAhead::take(std::size_t index, Failure &opened)
{
    std::unique_lock lock(m_mutex);
    // A file still taken, or an index other than the next, ends the read-ahead: asking for file 1
    // while file 0 is due refuses both from then on.
    if (m_taken || index != m_nextFile)
        m_stopping = true;
    if (!m_stopping)
        m_changed.wait(lock, [this] { return !m_items.empty() || m_finished; });
    if (m_stopping || m_items.empty()) {
        // Abandoned, or the reading ended with an earlier file: the rest is the consumer's.
        m_stopping = true;
        m_items.clear();
        lock.unlock();
        m_changed.notify_all();
        return false;
    }
    Item item = std::move(m_items.front());
    m_items.pop_front();
    m_aheadBytes -= weightOf(item.size);
    opened = item.failure;
    m_nextFile = index + 1;
    // A file that failed to open counts as not taken, as no pieces follow its opening.
    m_taken = !opened;
    m_takenLeft = opened ? 0 : m_files[index].size;
    lock.unlock();
    m_changed.notify_all();
    return true;
}

FileReadAhead::Piece FileReadAhead::next()
{
    std::unique_lock lock(m_mutex);
    if (!m_current.bytes.empty())
        m_spare.push_back(std::move(m_current.bytes));
    m_changed.wait(lock, [this] { return !m_items.empty() || m_finished || m_stopping; });
    // A call out of turn gets a read error, so that it cannot swallow the next file's opening as
    // if it were a piece.
    if (m_items.empty() || !m_taken || m_takenLeft == 0) {
        m_current = {};
        return {nullptr, 0, 0, {ZIP_ER_READ, EIO}};
    }
    m_current = std::move(m_items.front());
    m_items.pop_front();
    m_aheadBytes -= weightOf(m_current.size);
    m_takenLeft =
        m_current.failure ? 0 : m_takenLeft - std::min<std::uint64_t>(m_takenLeft, m_current.size);
    lock.unlock();
    m_changed.notify_all();
    return {m_current.bytes.data(), m_current.size, m_current.crc, m_current.failure};
}

void FileReadAhead::done()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_current.bytes.empty())
            m_spare.push_back(std::move(m_current.bytes));
        m_current = {};
        // The queued pieces of a half-read file stand before the next file's opening, so the queue
        // is dropped and the reading stopped.
        if (m_taken && m_takenLeft > 0) {
            m_stopping = true;
            m_items.clear();
        }
        m_taken = false;
    }
    m_changed.notify_all();
}

void FileReadAhead::readAll()
{
    // The first failure ends the whole reading; later files find the queue empty and finished.
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        if (!readFile(i))
            break;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_changed.notify_all();
}

bool FileReadAhead::post(Item item)
{
    std::unique_lock lock(m_mutex);
    const std::size_t weight = weightOf(item.size);
    // An empty queue accepts an item of any weight. Otherwise the sum must fit: an opening and
    // three full pieces weigh 790528, and a fourth piece would make 1052672, over 1048576, so it
    // waits.
    m_changed.wait(lock, [&] {
        return m_stopping || m_items.empty() || m_aheadBytes + weight <= kAheadBytes;
    });
    if (m_stopping)
        return false;
    m_items.push_back(std::move(item));
    m_aheadBytes += weight;
    lock.unlock();
    m_changed.notify_all();
    return true;
}

WarmBytes FileReadAhead::buffer()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_spare.empty()) {
            WarmBytes spare = std::move(m_spare.back());
            m_spare.pop_back();
            return spare;
        }
    }
    // Allocated after the lock is released, so the consumer is not held up.
    return WarmBytes(kPieceBytes);
}

bool FileReadAhead::readFile(std::size_t index)
{
    const File &file = m_files[index];
    int fd = -1;
    Item opening;
    opening.failure = openSizedFile(file.path, file.fd, file.size, fd);
    // Closes on every return, also when the size check failed after opening, but leaves a caller's
    // descriptor open.
    struct Closer
    {
        int fd;
        bool own;
        ~Closer()
        {
            if (own && fd >= 0)
                ::close(fd);
        }
    } closer{fd, file.fd < 0};
    const bool opened = !opening.failure;
    // The failure is posted before the reading ends, so that the consumer learns of it.
    if (!post(std::move(opening)) || !opened)
        return false;

    std::uint64_t at = 0;
    std::uint32_t crc = 0;
    while (at < file.size) {
        Item piece;
        piece.bytes = buffer();
        // A file of 600000 bytes comes as 262144, 262144 and 75712. A short read only makes a
        // smaller piece, as the offset moves by what came.
        const auto wanted = std::size_t(std::min<std::uint64_t>(kPieceBytes, file.size - at));
        ssize_t got;
        do {
            got = ::pread(fd, piece.bytes.data(), wanted, off_t(at));
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            piece.failure = {ZIP_ER_READ, errno};
        } else if (got == 0) {
            piece.failure = {ZIP_ER_READ, EIO}; // shorter than it was
        } else {
            piece.size = std::size_t(got);
            crc = zipCrc32(crc, piece.bytes.data(), piece.size);
            piece.crc = crc;
            at += piece.size;
        }
        const bool failed = bool(piece.failure);
        if (!post(std::move(piece)) || failed)
            return false;
    }
    return true;
}

FileReadAhead::Failure openSizedFile(const std::string &path, int givenFd, std::uint64_t size,
                                     int &fd)
{
    fd = givenFd;
    // A given descriptor skips the loop, and the path is not used.
    while (fd < 0) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno != EINTR)
            break;
    }
    if (fd < 0)
        return {ZIP_ER_OPEN, errno};
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return {ZIP_ER_READ, errno};
    if (std::uint64_t(st.st_size) != size)
        return {ZIP_ER_CHANGED, 0}; // the size is in the headers already
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return {};
}

} // namespace tavrel::zipdetail
