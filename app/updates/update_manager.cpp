/*
 * Finds, downloads, verifies and launches updates of the application. A check looks for a verified
 * package on disk, asks the server and, when it can tell, leaves a manifest in the manager, with a
 * package path if the local one is used. A download needs that manifest and sets the path;
 * executing needs the path, and tests the file against the manifest's checksum once more before it
 * starts the launcher. The version it records in the status file is what didJustUpdate() compares
 * with the running one later. The steps are coroutines that hand hashing, manifest reading and
 * package writing to workers and keep their results in the manager.
 */
#include "app/updates/update_manager.h"

#include "app/updates/package_file_writer.h"
#include "app/updates/update_transfer.h"
#include "core/async/background_work.h"
#include "core/async/future_awaiter.h"
#include "core/files/commit_whole.h"
#include "core/logging/logging_manager.h"
#include "core/storage/storage.h"
#include "tavrel_update_settings.h"
#include "tavrel_version.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QProcess>
#include <QSaveFile>
#include <QThreadPool>

#include <coroutine>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace tavrel {

namespace {

const Logger &log()
{
    return LoggingManager::instance().autoUpdate();
}

// Never destroyed: it lives for the process, and its network access must not be torn down
// after the application object is gone.
UpdateManager *&singleInstance()
{
    static UpdateManager *instance = nullptr;
    return instance;
}

QString qtPath(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

// A manifest file of ours, read whole but never beyond the manifest limit; none when it does not
// exist. Throws UpdateManifestError when it cannot be read or parsed. For a background worker.
std::optional<UpdateManifestModel> readManifestFile(const std::filesystem::path &path)
{
    QFile file(qtPath(path));
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw UpdateManifestError(file.errorString().toStdString());
    // Asks for one byte more than the limit, so a file of exactly the limit passes and a longer
    // one is noticed without being read whole.
    const QByteArray text = file.read(kUpdateManifestByteLimit + 1);
    if (text.size() > kUpdateManifestByteLimit)
        throw UpdateManifestError("The manifest file is larger than " +
                                  std::to_string(kUpdateManifestByteLimit) + " bytes");
    return UpdateManifestModel::fromJson(std::string_view(text.constData(), text.size()));
}

// Freeing a large file can hold the file system for a good part of a second: not on the UI
// thread.
QFuture<void> removeInBackground(std::filesystem::path path)
{
    return runInBackground([path = std::move(path)] {
        // Set but not looked at: a file that cannot be removed is not reported to the caller.
        std::error_code error;
        std::filesystem::remove(path, error);
    });
}

// A file that goes unless it is kept: removed on a worker by remove(), or at once when its
// coroutine is abandoned.
class DisposableFile final
{
public:
    explicit DisposableFile(std::filesystem::path path) : m_path(std::move(path)) {}
    ~DisposableFile()
    {
        std::error_code error;
        // A destructor cannot wait for a worker, so an unsettled file is removed on the current
        // thread.
        if (!m_settled)
            std::filesystem::remove(m_path, error);
    }
    DisposableFile(const DisposableFile &) = delete;
    DisposableFile &operator=(const DisposableFile &) = delete;

    QFuture<void> remove()
    {
        // Settled as soon as the job is handed over, so that the destructor does not remove the
        // same path a second time.
        m_settled = true;
        return removeInBackground(m_path);
    }
    void keep() { m_settled = true; }

private:
    std::filesystem::path m_path;
    bool m_settled = false;
};

// Looks at the last extension only and minds its case: "x.deb" is a package, while "x.deb.part",
// an unfinished download, is not.
bool isPackageExtension(const std::filesystem::path &path)
{
    const std::string extension = path.extension().string();
    return extension == ".deb" || extension == ".pkg" || extension == ".msix";
}

// Clears the flag when the download ends, also when its coroutine is destroyed while waiting.
struct DownloadSlot
{
    bool &running;
    ~DownloadSlot() { running = false; }
};

std::string trimmed(const std::string &text)
{
    return QString::fromStdString(text).trimmed().toStdString();
}

} // namespace

// Chosen when the code is compiled; whatever is neither macOS nor Windows counts as Linux.
std::string updatePlatformWord()
{
#if defined(Q_OS_MACOS)
    return "macos";
#elif defined(Q_OS_WIN)
    return "windows";
#else
    return "linux";
#endif
}

// Only the first successful call builds the manager; later ones return it and ignore their
// arguments. When the constructor throws, the pointer is still null, so another call can try
// again.
UpdateManager &UpdateManager::initialize(std::string currentVersion, UpdateManagerOptions options)
{
    UpdateManager *&instance = singleInstance();
    if (!instance)
        instance = new UpdateManager(std::move(currentVersion), std::move(options));
    return *instance;
}

UpdateManager &UpdateManager::instance()
{
    if (!singleInstance())
        throw std::logic_error(kUpdateManagerNotInitialized);
    return *singleInstance();
}

bool UpdateManager::isInitialized()
{
    return singleInstance() != nullptr;
}

UpdateManager::UpdateManager(std::string currentVersion, UpdateManagerOptions options)
    : m_currentVersion(std::move(currentVersion)), m_options(std::move(options))
{
    log().info("Initializing Update Manager.");
    const QString address = QString::fromStdString(m_options.serverAddress);
    // Strict mode refuses malformed text instead of correcting it. A text such as "updates/app" is
    // still a valid relative URL, which is why the scheme and the host are tested as well.
    const QUrl url(address, QUrl::StrictMode);
    if (address.trimmed().isEmpty() || !url.isValid() || url.scheme().isEmpty() ||
        url.host().isEmpty()) {
        const std::string message =
            "An invalid Update server address was provided to UpdateManager. Address must be a "
            "valid Url and must not be blank.\n Provided address was: " +
            m_options.serverAddress;
        log().severe(message);
        throw std::invalid_argument(message);
    }
    log().info("Current Version: " + m_currentVersion);
    log().info("Update Server Address: " + m_options.serverAddress);
    m_network = std::make_unique<QNetworkAccessManager>();
    m_writerPool = std::make_unique<QThreadPool>();
    // One thread turns the pool into a queue. PackageFileWriter depends on it: its jobs share one
    // file and must run in the order in which they were queued.
    m_writerPool->setMaxThreadCount(1);
}

UpdateManager::~UpdateManager() = default;

// An address ending in "/updates" and the platform "linux" give a path ending in
// "/updates/linux.json".
QUrl UpdateManager::manifestUrl() const
{
    return QUrl(
        QString::fromStdString(m_options.serverAddress + "/" + m_options.platform + ".json"));
}

QUrl UpdateManager::serverOrigin() const
{
    return QUrl(QString::fromStdString(m_options.serverAddress));
}

QNetworkRequest UpdateManager::requestFor(const QUrl &url) const
{
    QNetworkRequest request(url);
    if (m_options.sslConfiguration)
        request.setSslConfiguration(*m_options.sslConfiguration);
    return request;
}

// The server's answer decides whenever there is a usable one; the local package serves only when
// the manifest cannot be fetched or parsed. With 1.2.0 running, a server version of 1.3.0 gives
// readyToDownload, 1.2.0 gives upToDate and 1.1.0 gives unknown.
Task<UpdateCheckResult> UpdateManager::checkForUpdates()
{
    std::optional<LocalUpdatePackageModel> localPackage = co_await checkForLocalUpdates();
    std::optional<UpdateManifestModel> localManifest;
    // Read again, because checkForLocalUpdates() hands back the package without the manifest it
    // was verified by.
    if (localPackage)
        localManifest = co_await fetchLocalUpdateManifest(*localPackage);

    const QUrl url = manifestUrl();
    log().info("Checking for software updates from " + url.toString().toStdString());
    // Declared before the transfer, whose callback refers to it: both live in the coroutine frame,
    // and the body is destroyed last.
    QByteArray body;
    UpdateTransfer transfer(*m_network, requestFor(url), serverOrigin(), kUpdateManifestByteLimit,
                            m_options.inactivity, [&body](const QByteArray &piece) {
                                body += piece;
                                return QString();
                            });
    const std::optional<std::string> failure = co_await transfer;

    std::optional<UpdateManifestModel> server;
    if (failure) {
        log().info("Unable to fetch Update Manifest", *failure);
    } else {
        try {
            QFuture<UpdateManifestModel> parsing = runInBackground([body = std::move(body)] {
                return UpdateManifestModel::fromJson(
                    std::string_view(body.constData(), body.size()));
            });
            server = co_await awaited(parsing);
            // A version with the same text as the running one passes even if it does not parse, as
            // the text comparison below settles that case. Any other must parse here, because
            // *latest is later read without a test.
            if (server->version != m_currentVersion && !SemanticVersion::parse(server->version))
                throw UpdateManifestError("\"version\" is not a semantic version: " +
                                          server->version);
        } catch (const std::exception &error) {
            log().warning("Unable to parse Update Manifest", error);
            // Also drops a manifest that parsed but was refused for its version, so that the local
            // package gets its chance as after a failed fetch.
            server.reset();
        }
    }

    if (!server) {
        if (localPackage && localManifest) {
            log().info("Suitable local update package located. Using that instead");
            // Path and manifest are set together, since executeUpdate() tests the file at the one
            // against the checksum in the other.
            m_updatePackagePath = localPackage->path.string();
            m_lastManifest = std::move(localManifest);
            co_return UpdateCheckResult{UpdateStatus::readyToInstall};
        }
        co_return UpdateCheckResult{UpdateStatus::unknown};
    }
    if (server->version == m_currentVersion) {
        m_lastManifest = std::move(server);
        co_return UpdateCheckResult{UpdateStatus::upToDate};
    }
    const std::optional<SemanticVersion> current = SemanticVersion::parse(m_currentVersion);
    const std::optional<SemanticVersion> latest = SemanticVersion::parse(server->version);
    if (current && *current < *latest) {
        m_lastManifest = std::move(server);
        co_return UpdateCheckResult{UpdateStatus::readyToDownload};
    }
    if (current && *current > *latest)
        log().warning("Local application package version is ahead of update server package "
                      "version.");
    // Reached when the running version does not parse, is ahead of the server's, or differs from
    // it only in build metadata, as 1.2.0+1 and 1.2.0+2 do. m_lastManifest keeps what an earlier
    // check left there.
    co_return UpdateCheckResult{UpdateStatus::unknown};
}

// Chooses the newest package by file name first and only then reads its manifest and hashes it, so
// at most one package is hashed per check. When that one fails, older packages are not tried and
// the result is none.
Task<std::optional<LocalUpdatePackageModel>> UpdateManager::checkForLocalUpdates()
{
    const std::optional<SemanticVersion> current = SemanticVersion::parse(m_currentVersion);
    std::optional<LocalUpdatePackageModel> newest;
    std::error_code error;
    // A directory that is missing or cannot be opened sets the error and gives an end iterator, so
    // the loop body does not run.
    for (const auto &entry :
         std::filesystem::directory_iterator(m_options.updateDirectory, error)) {
        if (!entry.is_regular_file(error) || !isPackageExtension(entry.path()))
            continue;
        try {
            LocalUpdatePackageModel package = LocalUpdatePackageModel::fromPath(entry.path());
            // With 1.2.0 running and 1.1.0, 1.4.0 and 1.3.0 on disk, 1.1.0 is passed over and
            // 1.4.0 stays. If the running version does not parse, nothing counts as newer and no
            // package is chosen.
            if (current && package.version > *current &&
                (!newest || package.version > newest->version))
                newest = std::move(package);
        } catch (const PackageNameError &) {
            // Not one of our packages.
        }
    }
    if (!newest || !std::filesystem::is_regular_file(newest->manifestFilePath, error))
        co_return std::nullopt;

    std::optional<UpdateManifestModel> manifest;
    try {
        QFuture<std::optional<UpdateManifestModel>> reading =
            runInBackground([path = newest->manifestFilePath] { return readManifestFile(path); });
        manifest = co_await awaited(reading);
        // The manifest was there at the test above but can go before the worker reads it; throwing
        // sends this case through the same warning as a parse error.
        if (!manifest)
            throw UpdateManifestError("The manifest file is gone");
    } catch (const std::exception &parseError) {
        log().warning("Failed to parse item Manifest", parseError);
        co_return std::nullopt;
    }
    QFuture<bool> verification =
        verifyUpdateFile(VerifyUpdateFileParams{manifest->checksum, newest->path.string()});
    const bool verified = co_await awaited(verification);
    if (!verified)
        co_return std::nullopt;
    co_return newest;
}

// None both for a missing file and for one that cannot be read or parsed; the check then does not
// offer the local package. The package is taken by value, so the coroutine owns it while it waits.
Task<std::optional<UpdateManifestModel>>
UpdateManager::fetchLocalUpdateManifest(LocalUpdatePackageModel package) const
{
    try {
        QFuture<std::optional<UpdateManifestModel>> reading =
            runInBackground([path = package.manifestFilePath] { return readManifestFile(path); });
        co_return co_await awaited(reading);
    } catch (const std::exception &error) {
        log().warning("Failed to parse local Update Item Manifest", error);
        co_return std::nullopt;
    }
}

Task<DownloadResult> UpdateManager::downloadUpdate()
{
    if (!m_lastManifest) {
        log().warning("lastManifest was null. Ensure UpdateManager.checkForUpdates() has been run "
                      "prior to calling UpdateManager.downloadUpdate");
        co_return DownloadResult{};
    }
    if (m_downloading) {
        log().info("An update download is already running; this one is not started.");
        DownloadResult busy;
        busy.alreadyRunning = true;
        co_return busy;
    }
    // Made only after the busy return above: a call that is turned away must not clear the flag of
    // the download that is running.
    DownloadSlot slot{m_downloading};
    m_downloading = true;
    // The manifest is passed by value, because a check that ends during the download may replace
    // m_lastManifest.
    DownloadResult result = co_await downloadUpdatePackage(*m_lastManifest);
    // Assigned whatever the outcome, so a path left by an earlier check or download does not
    // survive this one.
    m_updatePackagePath = result.path;
    co_return result;
}

// Refuses a manifest by file name and size before any transfer starts, then receives into a
// ".part" file and renames it only once its checksum has matched. A download cut short therefore
// leaves nothing that checkForLocalUpdates() would take for a package. The manifest is stored
// last, beside the package, for later checks.
Task<DownloadResult> UpdateManager::downloadUpdatePackage(UpdateManifestModel manifest)
{
    // The name is joined to the update directory below, where an absolute path would replace the
    // directory and one with ".." could lead out of it.
    const std::optional<std::string> fileName = manifest.packageFileName();
    if (!fileName) {
        log().warning("The update manifest's download path is not a plain file name: " +
                      manifest.downloadPath);
        co_return DownloadResult{};
    }
    const std::filesystem::path target = m_options.updateDirectory / *fileName;
    std::optional<LocalUpdatePackageModel> package;
    // Tested before the download, since later checks recognise a package by its file name; the
    // result also says where the manifest belongs.
    try {
        package = LocalUpdatePackageModel::fromPath(target);
    } catch (const PackageNameError &error) {
        log().warning("Downloaded update package cannot be kept", error);
        co_return DownloadResult{};
    }
    // A declared size of 0 passes here, and receivePackage() then limits the transfer by the cap
    // itself.
    if (manifest.downloadSize > m_options.packageByteCap) {
        log().warning("The update package is not downloaded: its manifest declares " +
                      std::to_string(manifest.downloadSize) + " bytes, more than the " +
                      std::to_string(m_options.packageByteCap) + " accepted");
        co_return DownloadResult{};
    }

    std::filesystem::path partPath = target;
    // Appends to the file name, so "x.deb" becomes "x.deb.part". Staying in the target's directory
    // keeps the rename below within one file system.
    partPath += ".part";
    // Made before the file exists, so that it also covers a coroutine destroyed in the middle of
    // the transfer.
    DisposableFile partial(partPath);
    if (!co_await receivePackage(manifest, partPath)) {
        co_await awaited(partial.remove());
        co_return DownloadResult{};
    }
    std::error_code error;
    // Replaces a package of the same name from an earlier download.
    std::filesystem::rename(partPath, target, error);
    if (error) {
        log().info("Error occurred whilst downloading update file.", error.message());
        co_await awaited(partial.remove());
        co_return DownloadResult{};
    }
    // The data now has its final name and partPath names nothing that this download still owns.
    partial.keep();
    // QSaveFile collects the text in a temporary file until it is committed, so a failed write
    // does not leave half a manifest under the final name.
    QSaveFile manifestFile(qtPath(package->manifestFilePath));
    const QByteArray manifestText = QByteArray::fromStdString(manifest.toJson());
    if (!manifestFile.open(QIODevice::WriteOnly) ||
        manifestFile.write(manifestText) != manifestText.size() || !commitWhole(manifestFile)) {
        log().info("Error occurred whilst downloading update file.",
                   manifestFile.errorString().toStdString());
        // Without its manifest no later check could use it.
        co_await awaited(removeInBackground(target));
        co_return DownloadResult{};
    }
    log().info("Download complete");
    co_return DownloadResult{true, target.string()};
}

// True only when the whole package arrived, was written and matches the manifest's checksum; the
// caller removes the file otherwise. Both references point into the frame of the caller, which
// waits for this coroutine.
Task<bool> UpdateManager::receivePackage(const UpdateManifestModel &manifest,
                                         const std::filesystem::path &partPath)
{
    // Without a declared size only the cap bounds it; a package beyond its declared size is
    // not the one the manifest describes.
    const std::int64_t byteLimit =
        manifest.downloadSize > 0 ? manifest.downloadSize : m_options.packageByteCap;
    const QUrl url = manifest.getDownloadUrl(m_options.serverAddress);
    log().info("Downloading Update package from " + url.toString().toStdString());

    // Comes before the writer, whose first job opens the file and does not create missing
    // directories.
    QDir().mkpath(qtPath(m_options.updateDirectory));
    PackageFileWriter writer(*m_writerPool, partPath);
    std::optional<std::string> failure;
    {
        // The inner scope destroys the transfer before the writer is finished, so its callbacks
        // cannot queue a piece behind the closing job.
        UpdateTransfer transfer(
            *m_network, requestFor(url), serverOrigin(), byteLimit, m_options.inactivity,
            [&writer](const QByteArray &piece) { return writer.write(piece); },
            [&writer] { return writer.hasRoom(); });
        failure = co_await transfer;
    }
    // Also after a failure: nothing may still be writing when the file is removed.
    QFuture<QString> closing = writer.finish();
    // The last pieces may fail with no further write() to report it, so their error shows only
    // here. If the transfer failed too, its own text is the one kept.
    const QString writeError = co_await awaited(closing);
    if (!failure && !writeError.isEmpty())
        failure = writeError.toStdString();
    if (failure) {
        log().info("Error occurred whilst downloading update file.", *failure);
        co_return false;
    }

    // Hashes the file as read back from disk after it was closed, so damage done while writing is
    // found as well as damage in transit.
    QFuture<bool> verification =
        verifyUpdateFile(VerifyUpdateFileParams{trimmed(manifest.checksum), partPath.string()});
    const bool verified = co_await awaited(verification);
    if (!verified)
        log().warning("Downloaded update package failed integrity check");
    co_return verified;
}

// Compares the file's SHA-256, as 64 lower-case hex digits, with the checksum brought to lower
// case. A file that is missing or cannot be read gives false, just like a mismatch, so callers
// cannot tell these apart.
QFuture<bool> UpdateManager::verifyUpdateFile(VerifyUpdateFileParams params)
{
    return runInBackground([params = std::move(params)] {
        QFile file(QString::fromStdString(params.filePath));
        if (!file.exists() || !file.open(QIODevice::ReadOnly))
            return false;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // Reads the device to its end piece by piece, so the package need not fit in memory.
        if (!hash.addData(&file))
            return false;
        return hash.result().toHex().toStdString() ==
               QString::fromStdString(params.checksum).toLower().toStdString();
    });
}

// Works in a fixed order: verify the package, record its version, start the launcher. Each step
// that fails logs and throws, and the later ones do not run.
Task<void> UpdateManager::executeUpdate()
{
    if (!m_updatePackagePath) {
        const std::string message = "updatePackagePath is null. executeUpdate() cannot proceed";
        log().severe(message);
        throw std::logic_error(message);
    }
    // Path and version are copied before the first wait, as a check or download may change the
    // members while the file is being hashed.
    const std::string path = *m_updatePackagePath;
    const std::string version = m_lastManifest ? m_lastManifest->version : std::string();
    log().info("Executing update, launching " + path + "!");

    // The package may have changed on disk since it was verified.
    QFuture<bool> verification = verifyUpdateFile(
        VerifyUpdateFileParams{m_lastManifest ? trimmed(m_lastManifest->checksum) : "", path});
    const bool verified = co_await awaited(verification);
    if (!verified) {
        const std::string message = "The update package failed its integrity check and is not "
                                    "installed: " +
                                    path;
        log().severe(message);
        throw std::runtime_error(message);
    }

    // QSaveFile does not create missing directories.
    QDir().mkpath(qtPath(m_options.statusFile.parent_path()));
    QSaveFile status(qtPath(m_options.statusFile));
    const QByteArray versionText = QByteArray::fromStdString(version);
    if (!status.open(QIODevice::WriteOnly) || status.write(versionText) != versionText.size() ||
        !commitWhole(status)) {
        const std::string message =
            "The update status file could not be written: " + status.errorString().toStdString();
        log().severe(message);
        throw std::runtime_error(message);
    }
    // Detached, so the launcher goes on when this process ends; success means only that it
    // started. If it fails, the status file stays but names the new version, so didJustUpdate()
    // remains false while a different version runs.
    if (!QProcess::startDetached(QString::fromStdString(m_options.launcher),
                                 {QString::fromStdString(path)})) {
        const std::string message = "The installer could not be started with " + m_options.launcher;
        log().severe(message);
        throw std::runtime_error(message);
    }
}

// True while the status file names the running version, which lasts until cleanupFiles() removes
// it. Both texts are parsed, so build metadata makes no difference: a recorded 1.3.0+5 matches a
// running 1.3.0.
bool UpdateManager::didJustUpdate() const
{
    QFile file(qtPath(m_options.statusFile));
    if (!file.exists())
        return false;
    if (file.open(QIODevice::ReadOnly)) {
        const std::optional<SemanticVersion> recorded =
            SemanticVersion::parse(QString::fromUtf8(file.readAll()).trimmed().toStdString());
        const std::optional<SemanticVersion> running = SemanticVersion::parse(m_currentVersion);
        if (recorded && running)
            return *recorded == *running;
    }
    log().warning("Failed to parse version status file.");
    return false;
}

// Call it after didJustUpdate() has been asked, since the status file goes too, and not during a
// download, whose ".part" file would be removed.
Task<void> UpdateManager::cleanupFiles()
{
    // The paths are copied into the job, so the worker does not touch the manager's options.
    QFuture<void> removal =
        runInBackground([directory = m_options.updateDirectory, status = m_options.statusFile] {
            std::error_code error;
            for (const auto &entry : std::filesystem::directory_iterator(directory, error)) {
                // Each entry has its own error code; a file that cannot be removed is left and the
                // loop goes on.
                std::error_code entryError;
                if (entry.is_regular_file(entryError) &&
                    (isPackageExtension(entry.path()) || entry.path().extension() == ".json" ||
                     entry.path().extension() == ".part"))
                    std::filesystem::remove(entry.path(), entryError);
            }
            std::filesystem::remove(status, error);
        });
    co_await awaited(removal);
}

// Safe to call again: the existing manager is returned and storage is not consulted. Options not
// set here keep their defaults, and an unusable server address throws from the constructor.
UpdateManager &startUpdateManager(const Storage &storage)
{
    if (UpdateManager::isInitialized())
        return UpdateManager::instance();
    UpdateManagerOptions options;
    options.serverAddress = std::string(kUpdateServerOrigin) + kUpdateServerPath;
    options.updateDirectory = storage.getPackageUpdateDirectory();
    options.statusFile = storage.getPackageUpdateStatusFile();
    options.launcher = kUpdateLauncher;
    return UpdateManager::initialize(kApplicationVersion, std::move(options));
}

} // namespace tavrel
