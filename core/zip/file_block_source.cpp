/*
 * Answers libzip's source commands from an open descriptor, holding one block of the file in
 * memory so that small reads in sequence share one system call. libzip passes the state object to
 * the callback with each command; open, seek and tell work on a position kept there, and read
 * copies from the block or fetches what it lacks. The fetching uses pread, so the descriptor's own
 * file offset plays no part. A failure is stored in the state, where libzip collects it with the
 * error command, and the free command ends the state and closes the descriptor.
 */
#include "core/zip/file_block_source.h"

#include "core/zip/zip_internal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace tavrel::zipdetail {

namespace {

class FileBlockSource final
{
public:
    FileBlockSource(int fd, std::uint64_t size, time_t mtime)
        : m_fd(fd), m_size(size), m_mtime(mtime)
    {
        zip_error_init(&m_error);
    }
    ~FileBlockSource()
    {
        ::close(m_fd);
        zip_error_fini(&m_error);
    }
    // A copy would close the same descriptor a second time.
    FileBlockSource(const FileBlockSource &) = delete;
    FileBlockSource &operator=(const FileBlockSource &) = delete;

    static zip_int64_t callback(void *userdata, void *data, zip_uint64_t length,
                                zip_source_cmd_t command)
    {
        auto *self = static_cast<FileBlockSource *>(userdata);
        switch (command) {
        // Opening only rewinds. The block stays, so reading the same region again needs no system
        // call.
        case ZIP_SOURCE_OPEN:
            self->m_position = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return self->read(static_cast<char *>(data), std::size_t(length));
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(data);
            zip_stat_init(st);
            st->size = self->m_size;
            st->mtime = self->m_mtime;
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        // libzip works out the target from the current position and the size, and refuses one
        // outside the file; the position then stays as it was and m_error holds the reason.
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t offset = zip_source_seek_compute_offset(
                self->m_position, self->m_size, data, length, &self->m_error);
            if (offset < 0)
                return -1;
            self->m_position = std::uint64_t(offset);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return zip_int64_t(self->m_position);
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->m_error, data, length);
        case ZIP_SOURCE_FREE:
            delete self;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zipCommandBitmap({ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                     ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                     ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS});
        default:
            zip_error_set(&self->m_error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

private:
    static constexpr std::size_t kBlockBytes = 1024 * 1024;

    // Reads at the file's offset; a read at or past the end gives 0.
    bool readAt(char *to, std::size_t length, std::uint64_t offset, std::size_t &got)
    {
        got = 0;
        // pread may give less than asked for, so the loop goes on until the length is full or the
        // file ends. Success with got below length therefore means the end was reached.
        while (got < length) {
            const ssize_t n = ::pread(m_fd, to + got, length - got, off_t(offset + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                zip_error_set(&m_error, ZIP_ER_READ, errno);
                return false;
            }
            if (n == 0)
                break;
            got += std::size_t(n);
        }
        return true;
    }

    // Gives up to length bytes from m_position, cut at the recorded size. With a block held from 0
    // to 1048576, 100 bytes at 1048526 take 50 from it, then a new block is fetched at 1048576 for
    // the other 50.
    zip_int64_t read(char *to, std::size_t length)
    {
        if (m_position >= m_size)
            return 0;
        length = std::size_t(std::min<std::uint64_t>(length, m_size - m_position));
        std::size_t done = 0;
        while (done < length) {
            const std::uint64_t at = m_position + done;
            if (at >= m_blockStart && at < m_blockStart + m_block.size()) {
                const std::size_t offset = std::size_t(at - m_blockStart);
                const std::size_t n = std::min(length - done, m_block.size() - offset);
                std::memcpy(to + done, m_block.data() + offset, n);
                done += n;
                continue;
            }
            std::size_t got = 0;
            if (length - done >= kBlockBytes) {
                // A large read goes straight to its target.
                if (!readAt(to + done, length - done, at, got))
                    return -1;
                done += got;
            } else {
                m_block.resize(kBlockBytes);
                if (!readAt(m_block.data(), kBlockBytes, at, got))
                    return -1;
                // Cut to the bytes that came, so that the range test above counts only those; at
                // the end of the file the block is left empty.
                m_block.resize(got);
                m_blockStart = at;
            }
            if (got == 0)
                break; // the file is shorter than it was: libzip reports the entry as damaged
        }
        // A failed read returned earlier, so the position is then still where the call began.
        m_position += done;
        return zip_int64_t(done);
    }

    int m_fd;
    std::uint64_t m_size;
    time_t m_mtime;
    std::uint64_t m_position = 0;
    std::vector<char> m_block;
    std::uint64_t m_blockStart = 0;
    zip_error_t m_error;
};

} // namespace

zip_source_t *fileBlockSource(int fd, std::uint64_t size, time_t mtime, zip_error_t *error)
{
    auto *state = new FileBlockSource(fd, size, mtime);
    zip_source_t *source = zip_source_function_create(&FileBlockSource::callback, state, error);
    // Without a source there will be no free command, so the state goes here, and its destructor
    // closes fd.
    if (!source)
        delete state;
    return source;
}

} // namespace tavrel::zipdetail
