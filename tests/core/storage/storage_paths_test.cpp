/*
 * Checks where the storage keeps its folders and files, and how those folders are created, emptied
 * and kept private. AppStoragePaths and ShowStoragePaths derive their paths from a root, while
 * createDirectories, clearContents and reset act on the disk. The tests that use the disk work in
 * a QTemporaryDir, and those for the platform directories set environment variables through
 * ScopedEnvironment for the length of a scope.
 */
#include "core/storage/storage_exception.h"
#include "core/storage/storage_paths.h"
#include "storage_test_support.h"
#include "support/scoped_environment.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tavrel::testing {
namespace {

// Looks at the path itself without following a link. If lstat fails, the expectation is recorded
// and the zeroed struct gives mode 0, which cannot pass for 0700.
mode_t modeOf(const fs::path &path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(StoragePathsTest, AppAndShowPathsFollowTheFixedLayout)
{
    // These roots need not exist, as the test compares names and does not touch the disk.
    const AppStoragePaths app("/r");
    const std::vector<std::pair<fs::path, std::string>> appRows{
        {app.root, "/r"},
        {app.activeShow, "/r/active"},
        {app.backups, "/r/backup"},
        {app.archive, "/r/archive"},
        {app.showExport, "/r/showExport"},
        {app.temp, "/r/temp"},
        {app.orvantSettings, "/r/settings"},
        {app.packageUpdate, "/r/update"},
        {app.backupStatus, "/r/backup/status"},
        {app.backupFile, "/r/backup/backup.tavrel"},
        {app.lastOrvantExportSettingsFile, "/r/settings/lastOrvantExport.json"},
        {app.updateStatusFile, "/r/update/status"},
    };
    for (const auto &[path, expected] : appRows)
        EXPECT_EQ(path.string(), expected);

    const ShowStoragePaths show("/s");
    const std::vector<fs::path> subDirectories{"/s/headshots", "/s/backgrounds", "/s/fonts",
                                               "/s/images", "/s/thumbs"};
    const std::vector<fs::path> files{"/s/manifest.json", "/s/slidedata.json", "/s/showdata.json",
                                      "/s/playback_state.json"};
    const auto showSubDirectories = show.subDirectories();
    const auto showFiles = show.files();
    // Compared as vectors, so the order is fixed as well as the names. The entries of a show
    // archive are expected in this same order.
    EXPECT_EQ(std::vector<fs::path>(showSubDirectories.begin(), showSubDirectories.end()),
              subDirectories);
    EXPECT_EQ(std::vector<fs::path>(showFiles.begin(), showFiles.end()), files);
}

TEST(StoragePathsTest, CreatingAgainKeepsContentsAndEveryFolderIsPrivate)
{
    QTemporaryDir temp;
    const AppStoragePaths app(fs::path(temp.path().toStdString()) / "root");
    app.createDirectories();
    const ShowStoragePaths show(app.activeShow);
    show.createDirectories();
    writeBytes(show.headshots / "a.jpg", "photo");
    writeBytes(show.manifest, "{}");

    // The second call finds the folders filled and must neither empty them nor fail because they
    // exist.
    app.createDirectories();
    show.createDirectories();

    EXPECT_EQ(readBytes(show.headshots / "a.jpg"), "photo");
    EXPECT_EQ(readBytes(show.manifest), "{}");
    for (const fs::path &folder : app.directories())
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
    for (const fs::path &folder : show.subDirectories())
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
}

TEST(StoragePathsTest, CreateDirectoriesTriesEveryFolderAndThrowsTheFirstFailure)
{
    QTemporaryDir temp;
    const ShowStoragePaths show(fs::path(temp.path().toStdString()) / "show");
    fs::create_directory(show.root);
    // backgrounds comes second among the subfolders, so fonts, images and thumbs are due after the
    // failure. Finding them below shows that the exception is held back until the rest have been
    // tried.
    writeBytes(show.backgrounds, "a file in the way");

    EXPECT_THROW(show.createDirectories(), StorageException);
    for (const fs::path &folder : {show.headshots, show.fonts, show.images, show.thumbs})
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
}

TEST(StoragePathsTest, ClearContentsDeletesEverythingInsideButNotThroughLinks)
{
    QTemporaryDir temp;
    const fs::path base(temp.path().toStdString());
    const ShowStoragePaths show(base / "show");
    show.createDirectories();
    writeBytes(show.headshots / "a.jpg", "photo");
    writeBytes(show.root / "loose.txt", "x");
    fs::create_directories(show.root / "extra" / "deeper");
    writeBytes(base / "outside" / "keep.txt", "keep");
    // Clearing must remove the link itself. Following it would delete keep.txt, which lies outside
    // the show.
    fs::create_directory_symlink(base / "outside", show.root / "link");

    show.clearContents();

    EXPECT_TRUE(fs::is_directory(show.root));
    // The media folders are gone as well, not just their files. It takes reset() to bring them
    // back.
    EXPECT_TRUE(fs::is_empty(show.root));
    EXPECT_EQ(readBytes(base / "outside" / "keep.txt"), "keep");

    show.reset();
    for (const fs::path &folder : show.subDirectories())
        EXPECT_TRUE(fs::is_directory(folder)) << folder;

    // Clearing a root that does not exist is no error, and it must not create the root either.
    const ShowStoragePaths missing(base / "missing");
    EXPECT_NO_THROW(missing.clearContents());
    EXPECT_FALSE(fs::exists(missing.root));
}

TEST(StoragePathsTest, PrivateFolderRefusesLinksAndOtherUsersFoldersAndTightensItsMode)
{
    QTemporaryDir temp;
    const fs::path base(temp.path().toStdString());

    fs::create_directory(base / "real");
    fs::create_directory_symlink(base / "real", base / "link");
    try {
        createPrivateDirectory(base / "link");
        FAIL() << "a link was accepted";
    } catch (const StorageException &error) {
        // The text is checked because a link and a foreign owner raise the same exception type.
        EXPECT_NE(std::string(error.what()).find("is a symbolic link"), std::string::npos);
    }

    fs::create_directory(base / "loose");
    fs::permissions(base / "loose", fs::perms(0755));
    // A folder of the user's own with too open a mode is corrected, not refused: 0755 becomes
    // 0700.
    createPrivateDirectory(base / "loose");
    EXPECT_EQ(modeOf(base / "loose"), 0700u);

    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    fs::create_directory(base / "theirs");
    // The test runs as root here, which could use the folder anyway, so the refusal has to come
    // from a comparison of the owner.
    ASSERT_EQ(::chown((base / "theirs").c_str(), 65534, 65534), 0);
    try {
        createPrivateDirectory(base / "theirs");
        FAIL() << "another user's folder was accepted";
    } catch (const StorageException &error) {
        EXPECT_NE(std::string(error.what()).find("belongs to another user"), std::string::npos);
    }
}

TEST(StoragePathsTest, TemporaryDirectoryIsTmpdirThenTheCacheHome)
{
    const ScopedEnvironment home("HOME", "/home/stage");
    {
        const ScopedEnvironment tmp("TMPDIR", "/scratch/tmp");
        const ScopedEnvironment cache("XDG_CACHE_HOME", "/scratch/cache");
        EXPECT_EQ(platformTemporaryDirectory(), fs::path("/scratch/tmp"));
    }
    {
        const ScopedEnvironment tmp("TMPDIR", nullptr);
        const ScopedEnvironment cache("XDG_CACHE_HOME", "/scratch/cache");
        EXPECT_EQ(platformTemporaryDirectory(), fs::path("/scratch/cache"));
    }
    {
        // An empty TMPDIR counts as unset, and a relative XDG_CACHE_HOME is ignored as the XDG
        // rules ask. That leaves .cache under HOME.
        const ScopedEnvironment tmp("TMPDIR", "");
        const ScopedEnvironment cache("XDG_CACHE_HOME", "relative/cache");
        EXPECT_EQ(platformTemporaryDirectory(), fs::path("/home/stage/.cache"));
    }
}

// The kept files never follow TMPDIR: a reboot may empty it.
TEST(StoragePathsTest, StateDirectoryIsTheStateHomeWhateverTmpdirSays)
{
    const ScopedEnvironment home("HOME", "/home/stage");
    const ScopedEnvironment tmp("TMPDIR", "/tmp");
    // Pairs of XDG_STATE_HOME and the expected directory. Unset, empty and relative values fall
    // back to .local/state under HOME, and the TMPDIR set above must not show in a result.
    const std::vector<std::pair<const char *, const char *>> rows{
        {"/scratch/state", "/scratch/state"},
        {nullptr, "/home/stage/.local/state"},
        {"", "/home/stage/.local/state"},
        {"relative/state", "/home/stage/.local/state"},
    };
    for (const auto &[stateHome, expected] : rows) {
        SCOPED_TRACE(stateHome ? stateHome : "(unset)");
        const ScopedEnvironment state("XDG_STATE_HOME", stateHome);
        EXPECT_EQ(platformStateDirectory(), fs::path(expected));
    }

    // With two roots, the active show and the backups go under the second, which is kept, while
    // temp and update stay under the first, which a reboot may empty.
    const AppStoragePaths apart("/tmp/r", "/home/stage/.local/state/k");
    EXPECT_EQ(apart.activeShow, fs::path("/home/stage/.local/state/k/active"));
    EXPECT_EQ(apart.backupFile, fs::path("/home/stage/.local/state/k/backup/backup.tavrel"));
    EXPECT_EQ(apart.backupStatus, fs::path("/home/stage/.local/state/k/backup/status"));
    EXPECT_EQ(apart.temp, fs::path("/tmp/r/temp"));
    EXPECT_EQ(apart.packageUpdate, fs::path("/tmp/r/update"));
}

} // namespace
} // namespace tavrel::testing
