#pragma once

#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

namespace tavrel {

inline constexpr std::string_view kStorageRootName = "com.mordane.tavrel-orvant";
inline constexpr std::string_view kShowfileStagingDirectoryName = "tavrel_file_staging";

// The per-user temporary directory: $TMPDIR when set, otherwise $XDG_CACHE_HOME when it is an
// absolute path, otherwise ~/.cache.
std::filesystem::path platformTemporaryDirectory();
// The per-user state directory, which a reboot and a cache cleaner leave alone: $XDG_STATE_HOME
// when it is an absolute path, otherwise ~/.local/state.
std::filesystem::path platformStateDirectory();

// Creates directory (not its parents) with mode 0700; an existing one is accepted. Throws
// StorageException of kind notWritten, with the system's reason, when it cannot be created.
void makeDirectory(const std::filesystem::path &directory);
// Accepts directory when it is a real folder (not a link) that belongs to this user, and makes it
// private (0700) if it is not. Throws StorageException otherwise.
void requirePrivateDirectory(const std::filesystem::path &directory);
// makeDirectory, then requirePrivateDirectory.
void createPrivateDirectory(const std::filesystem::path &directory);

// The working directories of the application: the open show and its backup under the kept root,
// which must outlive a crash and the reboot after it, everything else under the storage root in
// the temporary directory. Only computes paths; the operations touch the disk and block, so
// Storage runs them on its workers.
struct AppStoragePaths
{
    // Everything under the one root.
    explicit AppStoragePaths(std::filesystem::path rootPath);
    AppStoragePaths(std::filesystem::path rootPath, std::filesystem::path keptRootPath);

    std::filesystem::path root;
    std::filesystem::path keptRoot;
    std::filesystem::path activeShow;
    std::filesystem::path backups;
    std::filesystem::path archive;
    std::filesystem::path showExport;
    std::filesystem::path temp;
    std::filesystem::path orvantSettings;
    std::filesystem::path packageUpdate;
    std::filesystem::path backupStatus;
    std::filesystem::path backupFile;
    std::filesystem::path lastOrvantExportSettingsFile;
    std::filesystem::path updateStatusFile;

    // root, keptRoot (when it is another folder), activeShow, backups, archive, showExport, temp,
    // orvantSettings, packageUpdate.
    std::vector<std::filesystem::path> directories() const;

    // Creates the directories, none recursively, each private; existing ones and their contents
    // stay. Every one is tried; throws the first failure afterwards.
    void createDirectories() const;
};

// The layout of one unpacked show: the active show, the save staging directory, or a show being
// read or migrated.
struct ShowStoragePaths
{
    explicit ShowStoragePaths(std::filesystem::path rootPath);

    std::filesystem::path root;
    std::filesystem::path headshots;
    std::filesystem::path backgrounds;
    std::filesystem::path fonts;
    std::filesystem::path images;
    std::filesystem::path thumbs;
    std::filesystem::path manifest;
    std::filesystem::path slideData;
    std::filesystem::path showData;
    std::filesystem::path playbackState;

    // The order in which a show file holds them: headshots, backgrounds, fonts, images, thumbs.
    std::array<std::filesystem::path, 5> subDirectories() const;
    // manifest, slideData, showData, playbackState.
    std::array<std::filesystem::path, 4> files() const;

    // Creates root and the five media folders, none recursively (root's parent must exist).
    // Every one is tried; throws the first failure afterwards.
    void createDirectories() const;
    // Deletes every entry of root (files, links and folders alike, one after the other); root
    // stays. Nothing happens when root does not exist. Throws std::filesystem::filesystem_error
    // at the first entry that cannot be deleted.
    void clearContents() const;
    // clearContents, then createDirectories.
    void reset() const;
};

} // namespace tavrel
