#pragma once

#include <linux/fs.h>
#include <sys/ioctl.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace tavrel::testing {

// Makes a folder refuse new entries and the renaming of itself while it lives, for every thread
// and even for root (the file system's immutable flag); a folder's permissions stop neither a
// root process nor the storage's own workers. Needs root and a file system that has the flag.
class ImmutableFolder final
{
public:
    explicit ImmutableFolder(const std::filesystem::path &folder)
        : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        m_immutable = setFlag(true);
    }
    ~ImmutableFolder()
    {
        if (m_immutable)
            setFlag(false);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ImmutableFolder(const ImmutableFolder &) = delete;
    ImmutableFolder &operator=(const ImmutableFolder &) = delete;

    bool isImmutable() const { return m_immutable; }

private:
    bool setFlag(bool on)
    {
        int flags = 0;
        if (m_fd < 0 || ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) != 0)
            return false;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        return ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
    }

    int m_fd = -1;
    bool m_immutable = false;
};

} // namespace tavrel::testing
