/*
 * Works out where the application keeps its files, then makes those folders, checks them and
 * empties them. Constructing a path set only joins names onto a root; the disk is touched when
 * createDirectories, clearContents or reset is called. Both createDirectories methods pass their
 * list, with a root ahead of its children, through one loop to createPrivateDirectory, which makes
 * a single level and then checks what is really there. The parent of a root must therefore exist
 * before the call.
 */
#include "core/storage/storage_paths.h"

#include "core/storage/storage_exception.h"

#include <QDir>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tavrel {

namespace {

// An unset variable and one set to nothing both give an empty path, so callers need one test for
// the two.
fs::path fromEnvironment(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value ? fs::path(value) : fs::path();
}

std::string osError(int code)
{
    return std::generic_category().message(code);
}

// Runs every step, then rethrows the first failure: one folder that cannot be made must not keep
// the others from being made.
template <class Paths, class Step> void forEachThenRethrow(const Paths &paths, Step &&step)
{
    // Only the first failure is kept, since later ones are often its result: when the root cannot
    // be made, its children fail too.
    std::exception_ptr first;
    for (const fs::path &path : paths) {
        try {
            step(path);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

} // namespace

fs::path platformTemporaryDirectory()
{
    if (fs::path tmp = fromEnvironment("TMPDIR"); !tmp.empty())
        return tmp;
    // An empty path is not absolute, so this one test skips an unset variable as well as a
    // relative value.
    if (fs::path cache = fromEnvironment("XDG_CACHE_HOME"); cache.is_absolute())
        return cache;
    return fs::path(QDir::homePath().toStdString()) / ".cache";
}

fs::path platformStateDirectory()
{
    if (fs::path state = fromEnvironment("XDG_STATE_HOME"); state.is_absolute())
        return state;
    return fs::path(QDir::homePath().toStdString()) / ".local" / "state";
}

void makeDirectory(const fs::path &directory)
{
    const std::string shown = directory.string();
    // EEXIST says only that the name is taken, perhaps by a file or a link.
    // requirePrivateDirectory tells these apart, so this call alone does not prove that a folder
    // is there.
    if (::mkdir(shown.c_str(), 0700) == 0 || errno == EEXIST)
        return;
    // Taken before the message is put together, because the calls made while building it may
    // change errno.
    const std::string reason = osError(errno);
    throw StorageException(StorageErrorKind::notWritten,
                           "The folder " + shown + " could not be created: " + reason, reason);
}

void requirePrivateDirectory(const fs::path &directory)
{
    const std::string shown = directory.string();

    // lstat, not stat: a link planted where a working folder belongs would send the show's files
    // to wherever it points.
    struct stat info
    {
    };
    if (::lstat(shown.c_str(), &info) != 0)
        throw StorageException("The folder " + shown + " could not be checked: " + osError(errno));
    // lstat describes the link itself, which is not a directory either. Without this earlier test
    // a link would be reported below as a file in the way.
    if (S_ISLNK(info.st_mode))
        throw StorageException("The folder " + shown +
                               " is a symbolic link; working folders must be real folders.");
    if (!S_ISDIR(info.st_mode))
        throw StorageException("The folder " + shown +
                               " could not be created: a file of that "
                               "name is in the way.");
    if (info.st_uid != ::geteuid())
        throw StorageException("The folder " + shown +
                               " belongs to another user; working folders must be private.");
    // 0077 selects the group and other bits: 0755 leaves 0055, so chmod runs, while 0700 leaves 0
    // and the folder is not touched.
    if ((info.st_mode & 0077) != 0 && ::chmod(shown.c_str(), 0700) != 0)
        throw StorageException("The folder " + shown +
                               " could not be made private: " + osError(errno));
}

void createPrivateDirectory(const fs::path &directory)
{
    makeDirectory(directory);
    requirePrivateDirectory(directory);
}

// With equal roots, directories() lists the shared folder once.
AppStoragePaths::AppStoragePaths(fs::path rootPath) : AppStoragePaths(rootPath, rootPath) {}

// Members are initialised in the order of their declaration, so root, keptRoot and backups must
// stay declared ahead of the paths built from them. The parameters are moved from at once, which
// is why the later initialisers read the members.
AppStoragePaths::AppStoragePaths(fs::path rootPath, fs::path keptRootPath)
    : root(std::move(rootPath)), keptRoot(std::move(keptRootPath)), activeShow(keptRoot / "active"),
      backups(keptRoot / "backup"), archive(root / "archive"), showExport(root / "showExport"),
      temp(root / "temp"), orvantSettings(root / "settings"), packageUpdate(root / "update"),
      backupStatus(backups / "status"), backupFile(backups / "backup.tavrel"),
      lastOrvantExportSettingsFile(orvantSettings / "lastOrvantExport.json"),
      updateStatusFile(packageUpdate / "status")
{}

std::vector<fs::path> AppStoragePaths::directories() const
{
    // The roots go first: mkdir makes one level only, so a child tried before its root would fail
    // on a first run.
    std::vector<fs::path> all{root};
    if (keptRoot != root)
        all.push_back(keptRoot);
    for (const fs::path *folder :
         {&activeShow, &backups, &archive, &showExport, &temp, &orvantSettings, &packageUpdate})
        all.push_back(*folder);
    return all;
}

void AppStoragePaths::createDirectories() const
{
    forEachThenRethrow(directories(), createPrivateDirectory);
}

ShowStoragePaths::ShowStoragePaths(fs::path rootPath)
    : root(std::move(rootPath)), headshots(root / "headshots"), backgrounds(root / "backgrounds"),
      fonts(root / "fonts"), images(root / "images"), thumbs(root / "thumbs"),
      manifest(root / "manifest.json"), slideData(root / "slidedata.json"),
      showData(root / "showdata.json"), playbackState(root / "playback_state.json")
{}

std::array<fs::path, 5> ShowStoragePaths::subDirectories() const
{
    return {headshots, backgrounds, fonts, images, thumbs};
}

std::array<fs::path, 4> ShowStoragePaths::files() const
{
    return {manifest, slideData, showData, playbackState};
}

void ShowStoragePaths::createDirectories() const
{
    const std::array<fs::path, 6> all{root, headshots, backgrounds, fonts, images, thumbs};
    forEachThenRethrow(all, createPrivateDirectory);
}

void ShowStoragePaths::clearContents() const
{
    std::error_code ec;
    // symlink_status looks at root itself and, given ec, reports a missing root without throwing.
    if (!fs::exists(fs::symlink_status(root, ec)))
        return;
    // The names are collected before anything is deleted, because an iterator may or may not
    // notice entries removed while it runs.
    std::vector<fs::path> entries;
    for (const fs::directory_entry &entry : fs::directory_iterator(root))
        entries.push_back(entry.path());
    // remove_all does not follow links: a link inside the folder goes, its target stays.
    for (const fs::path &entry : entries)
        fs::remove_all(entry);
}

void ShowStoragePaths::reset() const
{
    // Clearing keeps root, which createDirectories then accepts as existing. When root is missing,
    // clearing does nothing and the second call makes it.
    clearContents();
    createDirectories();
}

} // namespace tavrel
