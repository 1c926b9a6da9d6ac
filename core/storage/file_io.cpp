/*
 * Reads and writes whole files through POSIX descriptors, turning a failed call into an exception
 * that carries the path and the error code. A guard owns the descriptor from the open on, so a
 * throw part way still closes it. Both transfers loop, because one call may move fewer bytes than
 * asked or be interrupted by a signal. Writing truncates the target in place, so a failure can
 * leave it partly written.
 */
#include "core/storage/file_io.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tavrel {

namespace {

[[noreturn]] void fail(const char *what, const fs::path &file, int code)
{
    throw fs::filesystem_error(what, file, std::error_code(code, std::generic_category()));
}

class FileDescriptor final
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    // Hands the descriptor to the caller; the -1 left behind keeps the destructor from closing it.
    int release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

} // namespace

QByteArray readWholeFile(const fs::path &file)
{
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        fail("cannot open file for reading", file, errno);
    struct stat info
    {
    };
    if (::fstat(fd.get(), &info) != 0)
        fail("cannot read file", file, errno);
    // Opening a directory read-only succeeds, so it is refused here.
    if (S_ISDIR(info.st_mode))
        fail("cannot read file", file, EISDIR);

    // One byte more than the size, so the read that finds the end needs no second buffer.
    QByteArray bytes;
    bytes.resize(qsizetype(info.st_size) + 1);
    qsizetype filled = 0;
    for (;;) {
        // A full buffer must grow first: a read of zero bytes would return 0 and pass for the end
        // of the file. A 10-byte file has 11 bytes of room, so its last read asks for 1 and gets
        // 0.
        if (filled == bytes.size())
            bytes.resize(bytes.size() + 64 * 1024); // the file grew, or st_size was 0 (procfs)
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot read file", file, errno);
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes.resize(filled);
    return bytes;
}

void writeWholeFile(const fs::path &file, std::string_view content)
{
    FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0)
        fail("cannot open file for writing", file, errno);
    const char *data = content.data();
    size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd.get(), data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write file", file, errno);
        }
        data += written;
        left -= size_t(written);
    }
    // Closed by hand because some file systems report a failed write only here, and the destructor
    // would drop that error.
    if (::close(fd.release()) != 0)
        fail("cannot write file", file, errno);
}

} // namespace tavrel
