#pragma once

#include <filesystem>

namespace tavrel::testing {

// Makes folder read-only for this process and its children, root included: as root the
// process has a private mount namespace (entered before any thread starts) and a read-only
// tmpfs is mounted over the folder; otherwise its permissions are taken away. Undone by the
// destructor.
class ReadOnlyFolder final
{
public:
    explicit ReadOnlyFolder(std::filesystem::path folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool isReadOnly() const { return m_readOnly; }

private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
    bool m_readOnly = false;
};

} // namespace tavrel::testing
