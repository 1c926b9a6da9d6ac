#include "read_only_folder.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <fstream>
#include <system_error>

namespace tavrel::testing {

namespace {

namespace fs = std::filesystem;

// A mount namespace is per thread: enter it before main, while this is the only thread, so every
// worker started later shares it. Mounts made in it vanish with the process.
bool enterPrivateMounts()
{
    if (::geteuid() != 0)
        return false;
    if (::unshare(CLONE_NEWNS) != 0)
        return false;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

const bool kPrivateMounts = enterPrivateMounts();

bool canWriteIn(const fs::path &folder)
{
    const fs::path probe = folder / ".write-probe";
    const bool written = bool(std::ofstream(probe) << "x");
    std::error_code ignored;
    fs::remove(probe, ignored);
    return written;
}

} // namespace

ReadOnlyFolder::ReadOnlyFolder(fs::path folder) : m_folder(std::move(folder))
{
    fs::create_directories(m_folder);
    if (kPrivateMounts) {
        m_mounted = ::mount("tmpfs", m_folder.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    } else {
        fs::permissions(m_folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    m_readOnly = !canWriteIn(m_folder);
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_mounted) {
        ::umount2(m_folder.c_str(), MNT_DETACH);
        return;
    }
    std::error_code ignored;
    fs::permissions(m_folder, fs::perms::owner_all, ignored);
}

} // namespace tavrel::testing
