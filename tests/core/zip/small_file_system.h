#pragma once

// A small file system of a test's own, for what a full disk does to a write.

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace tavrel::testing {

// A tmpfs of sizeMiB mounted on `at` (which must exist) while the object lives. Mounting needs
// root: reason() tells why there is none, for GTEST_SKIP.
class SmallFileSystem final
{
public:
    SmallFileSystem(std::filesystem::path at, int sizeMiB) : m_at(std::move(at))
    {
        if (::geteuid() != 0) {
            m_reason = "mounting a small file system needs root";
            return;
        }
        const std::string options = "size=" + std::to_string(sizeMiB) + "m,mode=0700";
        if (::mount("tavrel-test", m_at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) !=
            0)
            m_reason = std::string("no tmpfs could be mounted: ") + std::strerror(errno);
    }
    ~SmallFileSystem()
    {
        if (m_reason.empty())
            ::umount2(m_at.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool mounted() const { return m_reason.empty(); }
    const std::string &reason() const { return m_reason; }

    std::uint64_t freeBytes() const
    {
        struct statvfs info
        {
        };
        if (::statvfs(m_at.c_str(), &info) != 0)
            return 0;
        return std::uint64_t(info.f_bavail) * info.f_frsize;
    }

private:
    std::filesystem::path m_at;
    std::string m_reason;
};

} // namespace tavrel::testing
