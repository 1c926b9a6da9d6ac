/*
 * Keeps the open show unpacked in an active folder and moves whole shows between that folder and
 * packed show files. A start runs from initialize through create to open, which makes, checks and
 * locks the root folders before it repairs or deletes anything in them. Saves, loads and clearings
 * then queue on the one-thread m_serialPool, so the methods ending in Now use the active show and
 * the staging folder without a lock. Opening a show file unpacks, reads and migrates it in an
 * incoming folder and swaps that folder in last. Validation and zip extraction run beside the
 * queue.
 */
#include "core/storage/storage.h"

#include "core/storage/showfile_migration/showfile_migration.h"

#include "core/async/background_work.h"
#include "core/logging/log_files.h"
#include "core/logging/logging_manager.h"
#include "core/models/get_uid.h"
#include "core/storage/file_io.h"
#include "core/storage/showfile_reading.h"

#include <QLockFile>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>

namespace fs = std::filesystem;

namespace tavrel {

namespace {

// Both kinds of folder lie directly in the kept root, next to the active show. Either may be
// deleted as a leftover, but only a previous one is ever put back as the active show, because an
// incoming one may be half unpacked.
constexpr std::string_view kIncomingShowPrefix = "active.incoming-";
constexpr std::string_view kPreviousShowPrefix = "active.previous-";
constexpr const char *kLockFileName = "storage.lock";

// Guards s_instance and s_initializing, which together decide whether initialize may start.
std::mutex s_instanceMutex;
std::shared_ptr<Storage> s_instance;
// The same object as s_instance, readable without the mutex, so that instance() and
// isInitialized() stay cheap on any thread.
std::atomic<Storage *> s_instancePtr{nullptr};
bool s_initializing = false;

const Logger &storageLog()
{
    return LoggingManager::instance().storage();
}

// Builds the path without looking at the disk. An empty uid means there is no medium, and gives
// nullopt rather than a path made from an empty name.
std::optional<fs::path> mediaFile(const fs::path &folder, const std::string &uid,
                                  const std::string &fileName)
{
    if (uid.empty())
        return std::nullopt;
    return folder / fileName;
}

// Looks at the last path component only, so a parent folder with such a name does not match.
bool hasPrefix(const fs::path &path, std::string_view prefix)
{
    return path.filename().string().starts_with(prefix);
}

// Without a state directory this equals the storage root, and open compares the two paths to learn
// whether there is a second root to make, check and lock.
fs::path keptRootIn(const fs::path &temporaryDirectory,
                    const std::optional<fs::path> &stateDirectory)
{
    return stateDirectory ? *stateDirectory / kApplicationFolderName
                          : temporaryDirectory / kStorageRootName;
}

// A rename where it can be one; from the temporary file system to the state directory's it is a
// copy under another name, put in place whole, then the original goes.
void moveFile(const fs::path &from, const fs::path &to)
{
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec)
        return;
    // Only a move between file systems can be rescued by copying. Any other error, such as a
    // refused permission, is thrown with both paths in it.
    if (ec != std::errc::cross_device_link)
        throw fs::filesystem_error("The file could not be moved", from, to, ec);
    // The copy is written beside its target, so the rename that follows stays within one file
    // system and the target name never shows half a file.
    fs::path partial = to;
    partial += ".moving";
    // Overwriting lets a ".moving" file left by an interrupted copy be replaced instead of
    // blocking the move for good.
    fs::copy_file(from, partial, fs::copy_options::overwrite_existing);
    fs::rename(partial, to);
    // Last, so that a stop at any earlier point leaves the file at its old place, its new place or
    // both, but never at neither.
    fs::remove(from);
}

// Locks folder for this process, or throws StorageException naming the process that holds it.
std::unique_ptr<QLockFile> lockFolder(const fs::path &folder)
{
    auto lock =
        std::make_unique<QLockFile>(QString::fromStdString((folder / kLockFileName).string()));
    // Only a dead holder makes a lock stale, however long a live one has held it.
    lock->setStaleLockTime(0);
    // A timeout of 0 means one attempt without waiting: a second process is turned away at once
    // instead of hanging at its start.
    if (lock->tryLock(0))
        return lock;
    qint64 pid = 0;
    QString host;
    QString application;
    // The lock file may be unreadable or already gone by now; the message then leaves the process
    // number out.
    const bool known = lock->getLockInfo(&pid, &host, &application);
    // This error alone means that somebody else holds the lock. Others, such as a folder that
    // cannot be written, get the second message, which blames no other process.
    if (lock->error() == QLockFile::LockFailedError)
        throw StorageException("The storage directory " + folder.string() +
                               " is in use by another running Tavrel Orvant" +
                               (known ? " (process " + std::to_string(pid) + ")" : std::string()) +
                               ". Close it and try again.");
    throw StorageException("The storage directory " + folder.string() +
                           " could not be locked for this process.");
}

} // namespace

// Members are initialised in the order the header declares them, so m_temporaryDirectory is filled
// before the paths are derived from it. The initialisers must read the member, since the parameter
// has been moved from. Nothing touches the disk here; that is left to open.
Storage::Storage(fs::path temporaryDirectory, const std::optional<fs::path> &stateDirectory)
    : m_temporaryDirectory(std::move(temporaryDirectory)),
      m_appPaths(m_temporaryDirectory / kStorageRootName,
                 keptRootIn(m_temporaryDirectory, stateDirectory)),
      m_activeShowPaths(m_appPaths.activeShow), m_serialPool(std::make_unique<QThreadPool>())
{
    // More than one thread would let a load swap the active show while a save is still copying
    // media out of it.
    m_serialPool->setMaxThreadCount(1);
}

Storage::~Storage()
{
    // Writes run to their end; a load in progress gives up at its next step.
    m_stop.request_stop();
    // Queued tasks capture this, so they must all have ended before a member is destroyed. The
    // lock files are members too, and so stay held until the last task is done.
    m_serialPool->waitForDone();
}

// Claims the single instance in two stages: s_initializing is set under the mutex before the disk
// work, and the instance is published after it. A second call in between gets a failed future
// rather than a second service on the same folders.
QFuture<void> Storage::initialize()
{
    {
        // The lock ends with this block. The continuation below locks the same mutex and may run
        // inside this very call if the work is already finished, which would deadlock if the lock
        // were still held.
        std::lock_guard lock(s_instanceMutex);
        if (s_instance || s_initializing)
            return QtFuture::makeExceptionalFuture(std::make_exception_ptr(StorageException(
                "Storage is already initalized. Ensure you are only calling Storage.initialize() "
                "once")));
        s_initializing = true;
    }
    QFuture<std::shared_ptr<Storage>> created;
    try {
        created = create(platformTemporaryDirectory(), platformStateDirectory());
    } catch (...) {
        // An exception here comes before any continuation is attached, so the claim has to be
        // given back by hand or no later call could succeed.
        std::lock_guard lock(s_instanceMutex);
        s_initializing = false;
        throw;
    }
    // Sync runs the continuation without an event loop. It takes the future itself, not its value,
    // so it also runs after a failure.
    return created.then(QtFuture::Launch::Sync, [](QFuture<std::shared_ptr<Storage>> done) {
        std::lock_guard lock(s_instanceMutex);
        // Cleared before the result is taken, because taking it can throw; initialize can then be
        // called again.
        s_initializing = false;
        std::shared_ptr<Storage> storage = waitForResult(done);
        // Null means open logged a failure and returned false. The future still completes
        // normally, so callers learn of this from isInitialized().
        if (storage) {
            s_instance = storage;
            s_instancePtr.store(storage.get());
        }
    });
}

Storage &Storage::instance()
{
    Storage *storage = s_instancePtr.load();
    if (!storage)
        throw StorageException("Storage() has not been initialized Yet. Ensure you are calling "
                               "Storage.initalize() prior to making any other calls");
    return *storage;
}

bool Storage::isInitialized()
{
    return s_instancePtr.load() != nullptr;
}

QFuture<std::shared_ptr<Storage>> Storage::create(fs::path temporaryDirectory,
                                                  std::optional<fs::path> stateDirectory)
{
    // The constructor is private, which rules out std::make_shared. The task below holds a
    // shared_ptr of its own, so the service lives until open has ended even if the caller drops
    // the future.
    std::shared_ptr<Storage> storage(new Storage(std::move(temporaryDirectory), stateDirectory));
    // Files of versions 1 to 3 open like any other.
    installShowfileMigration(*storage);
    return runInBackground(
        [storage]() -> std::shared_ptr<Storage> { return storage->open() ? storage : nullptr; });
}

// Fails in two ways. A root that cannot be made, is not private or is in use throws; a folder
// inside a root that cannot be made is logged and gives false. The order of the steps matters, as
// each relies on the ones before it.
bool Storage::open()
{
    // False when both roots are one folder. Locking that folder a second time would then be
    // refused because of this process's own first lock.
    const bool keptApart = m_appPaths.keptRoot != m_appPaths.root;
    try {
        // The platform's own folders; only the roots below them are ours.
        fs::create_directories(m_temporaryDirectory);
        makeDirectory(m_appPaths.root);
        if (keptApart) {
            fs::create_directories(m_appPaths.keptRoot.parent_path());
            makeDirectory(m_appPaths.keptRoot);
        }
    } catch (const std::exception &error) {
        storageLog().severe("An error occurred whilst creating the app storage root directory.",
                            error);
        throw StorageException("The Storage directory could not be created");
    }
    try {
        requirePrivateDirectory(m_appPaths.root);
        if (keptApart)
            requirePrivateDirectory(m_appPaths.keptRoot);
    } catch (const StorageException &error) {
        storageLog().severe("An error occurred whilst creating the app storage root directory.",
                            error);
        throw;
    }

    // Both locks come before the repair and clean-up below, which rename and delete folders that
    // another running process could be using.
    m_lock = lockFolder(m_appPaths.root);
    if (keptApart)
        m_keptLock = lockFolder(m_appPaths.keptRoot);

    storageLog().info("Storage root directory created as " + toString(StorageMode::editor) +
                      " at " + m_appPaths.root.string());
    if (keptApart)
        storageLog().info("The open show and its backup are kept at " +
                          m_appPaths.keptRoot.string());

    // Before the folder is made: only a first start on this kept root adopts a backup.
    std::error_code ec;
    const bool firstBackupFolder = keptApart && !fs::exists(m_appPaths.backups, ec);
    try {
        // Has to come before the active show folder is created. With that folder in place, even
        // empty, the repair would do nothing, and removeLeftoverShowFolders would then delete the
        // only copy of the user's show.
        restoreInterruptedSwap();
        m_appPaths.createDirectories();
    } catch (const std::exception &error) {
        storageLog().severe(
            "An error occured whilst creating the Active Show Directory or the Archive Directory",
            error);
        return false;
    }
    try {
        m_activeShowPaths.createDirectories();
    } catch (const std::exception &error) {
        storageLog().severe("An error occured whilst creating one of the storage sub directories. ",
                            error);
        return false;
    }
    // Safe to delete previous folders only now, after restoreInterruptedSwap has had its chance to
    // take one back.
    removeLeftoverShowFolders();
    if (firstBackupFolder)
        adoptEarlierBackup();
    storageLog().info("Storage initialization completed succesfully");
    return true;
}

void Storage::adoptEarlierBackup()
{
    // Where versions that kept everything in the temporary directory left them.
    const AppStoragePaths earlier(m_appPaths.root);
    // The backup first: a status that says true is only acted on when a backup is there.
    const std::array<std::pair<fs::path, fs::path>, 2> moves{
        std::pair{earlier.backupFile, m_appPaths.backupFile},
        std::pair{earlier.backupStatus, m_appPaths.backupStatus}};
    for (const auto &[from, to] : moves) {
        std::error_code ec;
        // A missing file is the normal case and is passed over without a log line.
        if (!fs::is_regular_file(from, ec))
            continue;
        try {
            moveFile(from, to);
            storageLog().info("Moved " + from.string() + ", left by an earlier version, to " +
                              to.string());
        } catch (const std::exception &error) {
            storageLog().warning("The earlier backup file " + from.string() +
                                     " could not be moved to " + to.string(),
                                 error);
        }
    }
}

fs::path Storage::showfileStagingDirectory() const
{
    return m_temporaryDirectory / kShowfileStagingDirectoryName;
}

std::optional<fs::path> Storage::getHeadshotFile(const ImageRef &ref,
                                                 const HeadshotFileOptions &options) const
{
    // The same folder layout is applied to the other show directory, so a headshot has the same
    // relative place in both.
    const fs::path folder = options.baseDir ? ShowStoragePaths(*options.baseDir).headshots
                                            : m_activeShowPaths.headshots;
    return mediaFile(folder, ref.uid, ref.basename());
}

std::optional<fs::path> Storage::getThumbnailFile(const ImageRef &ref,
                                                  const ThumbnailFileOptions &options) const
{
    // For uid "a1" this gives thumbs/a1.png, or thumbs/a1 when the extension is left off.
    return mediaFile(m_activeShowPaths.thumbs, ref.uid,
                     options.withoutExtension ? ref.uid : ref.uid + ".png");
}

std::optional<fs::path> Storage::getBackgroundFile(const ImageRef &ref) const
{
    return mediaFile(m_activeShowPaths.backgrounds, ref.uid, ref.basename());
}

std::optional<fs::path> Storage::getImageFile(const ImageRef &ref) const
{
    return mediaFile(m_activeShowPaths.images, ref.uid, ref.basename());
}

fs::path Storage::getFontFile(const FontRef &ref) const
{
    return m_activeShowPaths.fonts / ref.basename();
}

QFuture<FileWriteResult> Storage::writeCurrentShowToArchive(WriteCurrentShowArguments arguments)
{
    // Capturing this is sound because the destructor waits for the queue. The arguments are moved
    // into the task, so the caller need not keep them.
    return runInQueue(*m_serialPool,
                      [this, arguments = std::move(arguments)] { return writeShowNow(arguments); });
}

// Reports failures in two ways: anything up to the end of staging is thrown, while an error from
// packing onwards becomes a result with false. The staging folder is emptied on both paths.
FileWriteResult Storage::writeShowNow(const WriteCurrentShowArguments &arguments)
{
    const Logger &log = storageLog();
    log.info("Preparing to write file to archived storage");

    log.info("Creating Showfile Staging Directory");
    const ShowStoragePaths staging(showfileStagingDirectory());
    createPrivateDirectory(staging.root);
    log.info("Showfile Staging Directory created at " + staging.root.string());
    log.info("Resetting Showfile Staging Directory to initial state");
    try {
        // Clears what an interrupted save may have left, which would otherwise be packed into this
        // show file.
        staging.reset();
    } catch (const std::exception &error) {
        log.warning(std::string("An error occured whilst resetting the Showfile Staging "
                                "Directory:  ") +
                    error.what());
        throw;
    }
    log.info("Fresh Showfile Staging Directory created");

    // A whole show staged in the temporary folder must not stay there after a failure (a full
    // disk stays full): the folder is emptied again.
    const auto emptyStaging = [&log, &staging] {
        // An error in here is swallowed after logging, so that callers see the failure that led
        // here and not the one from tidying up.
        try {
            staging.reset();
        } catch (const std::exception &error) {
            log.warning("The Showfile Staging Directory could not be emptied", error);
        }
    };
    std::vector<HeldMediaFile> heldMedia;
    try {
        heldMedia = stageShowfile(arguments, m_activeShowPaths, staging);
    } catch (...) {
        emptyStaging();
        throw;
    }

    try {
        log.info("File staging complete. Starting compression");
        compressShowfileWorker({arguments.targetFile, staging.root, std::move(heldMedia)});
        log.info("Compression complete, cleaning up Staging directories");
        // Inside the try block on purpose to note: if only this deletion fails, the result is
        // false although the target file has already been written.
        fs::remove_all(staging.root);
        log.info("Staging Directory cleanup complete");
        return {true, ""};
    } catch (const std::exception &error) {
        log.warning("File compression failed", error);
        emptyStaging();
        return {false, std::string(kFileCompressionFailedMessage)};
    }
}

QFuture<ShowfileValidationResult> Storage::validateShowfile(QByteArray bytes) const
{
    return validateShowfileInternal(std::move(bytes));
}

QFuture<ShowfileValidationResult> Storage::validateShowfile(fs::path file) const
{
    return validateShowfileInternal(std::move(file));
}

QFuture<std::optional<ManifestModel>> Storage::getBackupFileManifest() const
{
    // Captures a copy of the path and not this, so the task does not depend on the service staying
    // alive.
    return runInBackground([backupFile = m_appPaths.backupFile]() -> std::optional<ManifestModel> {
        std::error_code ec;
        if (!fs::exists(backupFile, ec))
            return std::nullopt;
        ShowfileValidationWorkerArgs args;
        args.file = backupFile;
        const ShowfileValidationResult result =
            toShowfileValidationResult(validateShowFileWorker(args));
        // A backup that fails validation is treated like a missing one, even if its manifest could
        // be read.
        return result.isValid ? result.manifest : std::nullopt;
    });
}

QFuture<ImportedShowData> Storage::loadArchivedShowfile(QByteArray bytes)
{
    return runInQueue(*m_serialPool, [this, bytes = std::move(bytes)] {
        // The target folder stays empty here; loadArchivedShowfileNow sets it once it has named
        // the incoming folder.
        return loadArchivedShowfileNow({{}, bytes, std::nullopt});
    });
}

QFuture<ImportedShowData> Storage::loadArchivedShowfile(fs::path file)
{
    return runInQueue(*m_serialPool, [this, file = std::move(file)] {
        return loadArchivedShowfileNow({{}, {}, file});
    });
}

// Nothing touches the active show until the new one has been unpacked, read and migrated, so a
// broken file costs only the incoming folder.
ImportedShowData Storage::loadArchivedShowfileNow(DecompressShowfileParameters source)
{
    // Loads run one at a time, so no folder found here belongs to a load in progress. If load B
    // was queued before load A ended, A's old show is deleted here, and the removal task A queued
    // later finds nothing to do.
    removeLeftoverShowFolders();
    // Beside the active show: the swap is a rename within one folder.
    const ShowStoragePaths incoming(m_appPaths.keptRoot /
                                    (std::string(kIncomingShowPrefix) + getUid()));
    try {
        // The layout first: a show file holds no entry for an empty media folder.
        incoming.createDirectories();
        source.targetDirPath = incoming.root;
        decompressShowfileWorker(source);
        ImportedShowData data = loadShowDataNow(incoming);
        // This inner block gives only errors of the swap the kind notWritten. Errors from
        // unpacking and reading pass through with their own type.
        try {
            swapIntoActiveShow(incoming.root);
        } catch (const fs::filesystem_error &error) {
            // The file was sound; the disk would not let it take the open show's place.
            throw StorageException(StorageErrorKind::notWritten,
                                   std::string("The opened show could not replace the open one: ") +
                                       error.what(),
                                   error.code().message());
        }
        return data;
    } catch (...) {
        // Removal reports into ec instead of throwing, so the error that ended the load is the one
        // passed on.
        std::error_code ec;
        fs::remove_all(incoming.root, ec);
        throw;
    }
}

void Storage::swapIntoActiveShow(const fs::path &incoming)
{
    storageLog().info("Clearing storage");
    const fs::path &active = m_appPaths.activeShow;
    std::error_code ec;
    // symlink_status looks at the name itself, so even a symbolic link that leads nowhere counts
    // as present and is swapped out rather than renamed over.
    if (!fs::exists(fs::symlink_status(active, ec))) {
        fs::rename(incoming, active);
        return;
    }
    // One atomic exchange where the file system offers it: at no moment is there no active show.
    if (::renameat2(AT_FDCWD, incoming.c_str(), AT_FDCWD, active.c_str(), RENAME_EXCHANGE) == 0) {
        removeOldShowLater(incoming);
        return;
    }
    // Without the exchange the swap takes two steps: active becomes active.previous-<uid>, then
    // the incoming folder becomes active. A crash between them leaves no active show, and
    // restoreInterruptedSwap mends that at the next start.
    const fs::path previous = m_appPaths.keptRoot / (std::string(kPreviousShowPrefix) + getUid());
    fs::rename(active, previous);
    try {
        fs::rename(incoming, active);
    } catch (...) {
        // Puts the old show back. An error here goes into ec, so the caller still gets the one
        // from the failed rename.
        fs::rename(previous, active, ec);
        throw;
    }
    removeOldShowLater(previous);
}

// Called from a task already running on the single queue thread, so the new task's future must not
// be waited for: it cannot start until the current task ends.
void Storage::removeOldShowLater(const fs::path &folder)
{
    // The new show is in place, so the opening is done: the old one goes after it, in the queue
    // every later storage task waits behind. What fails to go now goes at the next load.
    runInQueue(*m_serialPool, [folder] {
        std::error_code ec;
        fs::remove_all(folder, ec);
    });
}

void Storage::restoreInterruptedSwap()
{
    std::error_code ec;
    // An active show that exists is left alone, whatever previous folders lie beside it: they are
    // then merely old shows still waiting for deletion.
    if (fs::exists(fs::symlink_status(m_appPaths.activeShow, ec)) ||
        !fs::is_directory(m_appPaths.keptRoot, ec))
        return;
    for (const fs::directory_entry &entry : fs::directory_iterator(m_appPaths.keptRoot, ec)) {
        if (hasPrefix(entry.path(), kPreviousShowPrefix)) {
            fs::rename(entry.path(), m_appPaths.activeShow, ec);
            return;
        }
    }
}

void Storage::removeLeftoverShowFolders()
{
    std::error_code ec;
    // Names are collected first and deleted afterwards, because changing a directory while
    // iterating over it leaves unspecified what the iterator still reports.
    std::vector<fs::path> leftovers;
    for (const fs::directory_entry &entry : fs::directory_iterator(m_appPaths.keptRoot, ec)) {
        if (hasPrefix(entry.path(), kIncomingShowPrefix) ||
            hasPrefix(entry.path(), kPreviousShowPrefix))
            leftovers.push_back(entry.path());
    }
    for (const fs::path &leftover : leftovers)
        fs::remove_all(leftover, ec);
}

QFuture<ImportedShowData> Storage::loadShowData(fs::path path)
{
    return runInQueue(*m_serialPool, [this, path = std::move(path)] {
        return loadShowDataNow(ShowStoragePaths(path));
    });
}

ImportedShowData Storage::loadShowDataNow(const ShowStoragePaths &show)
{
    // Every load passes here. One from a show file arrives after unpacking and before the swap, so
    // a shutdown at this point drops the incoming folder and leaves the active show as it was.
    if (m_stop.stop_requested())
        throw StorageException("The show was not opened: the storage service is shutting down.");
    ImportedShowData data = readShowDocuments(show);
    // Only an exact match skips migration; a file from a newer version goes to migrate just as an
    // older one does.
    if (data.manifest.fileVersion == kCurrentShowFileVersion)
        return data;
    return migrate(show, std::move(data));
}

ImportedShowData Storage::migrate(const ShowStoragePaths &show, ImportedShowData data)
{
    ShowfileMigrator migrator;
    {
        // The migrator is copied under the lock and called outside it. A long migration therefore
        // does not block setShowfileMigrator, and a replacement does not disturb the call in
        // progress.
        std::lock_guard lock(m_migratorMutex);
        migrator = m_migrator;
    }
    if (!migrator)
        throw StorageException("This show file has file version " +
                               std::to_string(data.manifest.fileVersion) +
                               ", which this build cannot bring up to version " +
                               std::to_string(kCurrentShowFileVersion) + ".");

    // Here on the worker, without a hop to another thread: the UI thread may be the one that
    // waits in the destructor for this load to end.
    return migrator(show.root, std::move(data), show.manifest, m_stop.get_token());
}

void Storage::setShowfileMigrator(ShowfileMigrator migrator)
{
    // Affects loads that reach migrate from now on; one already migrating keeps its own copy.
    std::lock_guard lock(m_migratorMutex);
    m_migrator = std::move(migrator);
}

QFuture<void> Storage::deleteActiveShow()
{
    return runInQueue(*m_serialPool, [this] {
        storageLog().info("Clearing storage");
        deleteShowFiles(m_activeShowPaths);
    });
}

QFuture<void> Storage::discardBackupFile()
{
    return runInQueue(*m_serialPool, [backupFile = m_appPaths.backupFile] {
        std::error_code ec;
        // remove also returns false for a file that was not there, but then leaves ec clear.
        // Testing both logs real failures only.
        if (!fs::remove(backupFile, ec) && ec)
            storageLog().warning("The earlier backup file " + backupFile.string() +
                                 " could not be removed: " + ec.message());
    });
}

// Covers what is queued at the time of the call. A load still running may queue the deletion of
// its old show behind this task, and that deletion is not waited for.
QFuture<void> Storage::whenIdle()
{
    // The queue runs first in first out, so an empty task finishes after everything before it.
    return runInQueue(*m_serialPool, [] {});
}

QFuture<QByteArray> Storage::extractNestedShowfile(QByteArray bytes) const
{
    return runInBackground(
        [buffer = m_appPaths.temp / "downloaded_showfile_buffer", bytes = std::move(bytes)] {
            // Emptied first, so that the search below cannot find a show file from an earlier
            // download.
            fs::remove_all(buffer);
            fs::create_directory(buffer);
            decompressGenericZipInternal(bytes, buffer);
            const std::optional<fs::path> showfile = findNestedShowfile(buffer);
            if (!showfile)
                throw StorageException(
                    "An error occured in extractNestedShowfile. Unable to locate .tavrel file");
            // The content is returned in memory, so the caller does not depend on the buffer
            // folder, which the next call wipes.
            return readWholeFile(*showfile);
        });
}

QFuture<fs::path> Storage::decompressGenericZip(QByteArray bytes, fs::path directory) const
{
    // Owns its bytes and directory and does not capture this, as the destructor waits for
    // m_serialPool only.
    return runInBackground([bytes = std::move(bytes), directory = std::move(directory)] {
        return decompressGenericZipInternal(bytes, directory);
    });
}

} // namespace tavrel
