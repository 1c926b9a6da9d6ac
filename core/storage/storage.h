#pragma once

#include "core/enum-converters/enum_words.h"
#include "core/models/manifest_model.h"
#include "core/models/media_refs.h"
#include "core/slides/imported_show_data.h"
#include "core/storage/showfile_migration_hook.h"
#include "core/storage/showfile_reading.h"
#include "core/storage/showfile_validation.h"
#include "core/storage/showfile_writing.h"
#include "core/storage/storage_exception.h"
#include "core/storage/storage_paths.h"

#include <QByteArray>
#include <QFuture>

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

class QLockFile;
class QThreadPool;

namespace tavrel {

// The role of the storage service; this application is always the editor.
enum class StorageMode { editor };
// "StorageMode." followed by the value's name.
template <> struct EnumWords<StorageMode>
{
    static constexpr std::string_view kTypeName = "StorageMode";
    static constexpr std::array<std::string_view, 1> kValueNames = {"editor"};
    static constexpr std::string_view kOutsideName = "unknown";
};

struct HeadshotFileOptions
{
    // A show directory other than the active show.
    std::optional<std::filesystem::path> baseDir;
};

struct ThumbnailFileOptions
{
    // The path without ".png", as the thumbnail writer takes it.
    bool withoutExtension = false;
};

// The single owner of the working directories: the storage root under the per-user temporary
// directory with the show-file staging directory beside it, and the kept root, the program's
// folder in the per-user state directory, with the unpacked active show and the backup, which
// a crash and the reboot after it must not take. Everything else reaches these files through it.
//
// Disk work runs on workers and is handed back as a QFuture, whose exception is the very error
// raised (StorageException, ZipError, std::filesystem::filesystem_error, JsonReadError, ...).
// Show-file writes, loads and the clearing of the active show run strictly one at a time in the
// order requested, since they share the staging directory and the active show. Futures never
// need any thread's event loop.
//
// Each root holds a lock file for the life of the service: a second process on the same root
// is refused.
class Storage final
{
public:
    // Creates the working directories in platformTemporaryDirectory() and
    // platformStateDirectory() and sets the single instance. Fails with StorageException when
    // called again, when the root cannot be created, is not private, or is in use by another
    // process. When a directory inside the root cannot be created it logs and completes, leaving
    // the service uninitialised.
    static QFuture<void> initialize();
    // Throws StorageException before initialize has succeeded.
    static Storage &instance();
    static bool isInitialized();

    // A service of its own on temporaryDirectory and stateDirectory, as initialize builds the
    // single instance; null where initialize would complete uninitialised. Without a
    // stateDirectory the storage root keeps the active show and the backup too.
    //
    // The first time the kept root gets a backup folder, a backup and its status left in the
    // storage root by an earlier version are moved into it, so that show can still be recovered.
    static QFuture<std::shared_ptr<Storage>>
    create(std::filesystem::path temporaryDirectory,
           std::optional<std::filesystem::path> stateDirectory = std::nullopt);

    // Waits for the queued operations. Writes run to their end; a load that is in progress or
    // still queued fails soon with StorageException, between two of its steps.
    ~Storage();
    Storage(const Storage &) = delete;
    Storage &operator=(const Storage &) = delete;

    const AppStoragePaths &appPaths() const { return m_appPaths; }
    const ShowStoragePaths &activeShowPaths() const { return m_activeShowPaths; }
    // The save staging directory: temporary directory / "tavrel_file_staging".
    std::filesystem::path showfileStagingDirectory() const;

    std::filesystem::path getBackupFile() const { return m_appPaths.backupFile; }
    std::filesystem::path getBackupStatusFile() const { return m_appPaths.backupStatus; }
    std::filesystem::path getOrvantLastExportSettingsFile() const
    {
        return m_appPaths.lastOrvantExportSettingsFile;
    }
    std::filesystem::path getPackageUpdateDirectory() const { return m_appPaths.packageUpdate; }
    std::filesystem::path getPackageUpdateStatusFile() const { return m_appPaths.updateStatusFile; }
    std::filesystem::path getShowfileTempStorageDirectory() const { return m_appPaths.temp; }

    // Media files of the active show (paths only; the file need not exist). No file for a ref
    // with an empty uid, except fonts, which callers ask for real fonts only.
    std::optional<std::filesystem::path>
    getHeadshotFile(const ImageRef &ref, const HeadshotFileOptions &options = {}) const;
    // thumbs / uid + ".png": a thumbnail is named by its headshot's uid.
    std::optional<std::filesystem::path>
    getThumbnailFile(const ImageRef &ref, const ThumbnailFileOptions &options = {}) const;
    std::optional<std::filesystem::path> getBackgroundFile(const ImageRef &ref) const;
    std::optional<std::filesystem::path> getImageFile(const ImageRef &ref) const;
    std::filesystem::path getFontFile(const FontRef &ref) const;

    // Writes the show into a show file: stages the documents and the media of the active show
    // in a clean staging directory, packs it into targetFile and deletes the staging directory.
    // (true, "") on success; (false, "File compression failed.") when packing fails, the target
    // then as it was, or when only deleting the staging directory fails, the new file then in
    // place. A failure while staging (a missing medium, the staging directory) is the future's
    // exception and leaves the target untouched.
    QFuture<FileWriteResult> writeCurrentShowToArchive(WriteCurrentShowArguments arguments);

    // Tests the bytes of a show file on a worker; refusals are results and logged.
    QFuture<ShowfileValidationResult> validateShowfile(QByteArray bytes) const;
    // The same for the show file at file, read where it lies (only its manifest is inflated).
    QFuture<ShowfileValidationResult> validateShowfile(std::filesystem::path file) const;
    // The manifest of the backup file when it exists and validates, else nullopt.
    QFuture<std::optional<ManifestModel>> getBackupFileManifest() const;

    // Opens a validated show file: unpacks, reads and migrates it in a fresh folder beside the
    // active show and only then puts that folder in its place. On any failure the active show is
    // untouched and the error is the future's: a StorageException of kind notWritten when the
    // disk would not take the show's files or folders, or not let them replace the active show.
    QFuture<ImportedShowData> loadArchivedShowfile(QByteArray bytes);
    // The same for the show file at file, unpacked from the file itself without a copy in memory;
    // the bytes form is for a show that exists in memory only (a download).
    QFuture<ImportedShowData> loadArchivedShowfile(std::filesystem::path file);
    // Reads the unpacked show in path and migrates it there.
    QFuture<ImportedShowData> loadShowData(std::filesystem::path path);
    // Deletes the active show's files; its folders stay.
    QFuture<void> deleteActiveShow();
    // Removes the backup file, after every write queued before it. A failure is logged; the
    // future never fails.
    QFuture<void> discardBackupFile();
    // Finishes once every write, load and clearing queued before it has run (whatever their
    // outcome); the validations and reads that run beside the queue are not waited for.
    QFuture<void> whenIdle();

    // The bytes of the show file at the top level of a downloaded zip archive (the last one in
    // name order), unpacked into temp / "downloaded_showfile_buffer".
    QFuture<QByteArray> extractNestedShowfile(QByteArray bytes) const;
    // Unpacks any zip archive into directory; gives directory.
    QFuture<std::filesystem::path> decompressGenericZip(QByteArray bytes,
                                                        std::filesystem::path directory) const;

    // Installed by the migration library at start-up. Without one, files of older versions
    // fail to load with StorageException.
    void setShowfileMigrator(ShowfileMigrator migrator);

private:
    Storage(std::filesystem::path temporaryDirectory,
            const std::optional<std::filesystem::path> &stateDirectory);
    // initialize's disk steps; false where it completes uninitialised.
    bool open();
    FileWriteResult writeShowNow(const WriteCurrentShowArguments &arguments);
    ImportedShowData loadShowDataNow(const ShowStoragePaths &show);
    ImportedShowData migrate(const ShowStoragePaths &show, ImportedShowData data);
    ImportedShowData loadArchivedShowfileNow(DecompressShowfileParameters source);
    void swapIntoActiveShow(const std::filesystem::path &incoming);
    void removeOldShowLater(const std::filesystem::path &folder);
    void removeLeftoverShowFolders();
    void restoreInterruptedSwap();
    void adoptEarlierBackup();

    std::filesystem::path m_temporaryDirectory;
    AppStoragePaths m_appPaths;
    ShowStoragePaths m_activeShowPaths;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLockFile> m_keptLock;
    // Requested by the destructor; loads and the migrator stop at their next step.
    std::stop_source m_stop;
    mutable std::mutex m_migratorMutex;
    ShowfileMigrator m_migrator;
    // One thread: the queued operations run one at a time, first in first out.
    std::unique_ptr<QThreadPool> m_serialPool;
};

} // namespace tavrel
