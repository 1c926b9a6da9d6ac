#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace tavrel::testing {

// Makes folder unlistable for the calling thread (the UI thread of a test) while it lives: its
// permissions are taken away, and a root process drops, on this thread only, the capabilities
// that would ignore them. Other threads keep theirs. Undone by the destructor.
class UnreadableFolder final
{
public:
    explicit UnreadableFolder(std::filesystem::path folder) : m_folder(std::move(folder))
    {
        std::filesystem::create_directories(m_folder);
        std::filesystem::permissions(m_folder, std::filesystem::perms::none);
        m_droppedCapabilities = ::geteuid() == 0 && setBypassCapabilities(false);
        std::error_code error;
        std::filesystem::directory_iterator listing(m_folder, error);
        m_unreadable = bool(error);
    }
    ~UnreadableFolder()
    {
        if (m_droppedCapabilities)
            setBypassCapabilities(true);
        std::error_code ignored;
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all, ignored);
    }
    UnreadableFolder(const UnreadableFolder &) = delete;
    UnreadableFolder &operator=(const UnreadableFolder &) = delete;

    bool isUnreadable() const { return m_unreadable; }

private:
    static bool setBypassCapabilities(bool on)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) != 0)
            return false;
        const unsigned bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        if (on)
            data[0].effective |= bits & data[0].permitted;
        else
            data[0].effective &= ~bits;
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    std::filesystem::path m_folder;
    bool m_droppedCapabilities = false;
    bool m_unreadable = false;
};

} // namespace tavrel::testing
