#include "app/updates/update_manager.h"

#include "core/async/background_work.h"
#include "core/async/future_awaiter.h"
#include "core/logging/logging_manager.h"
#include "core/storage/storage.h"
#include "tavrel_update_settings.h"
#include "tavrel_version.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSaveFile>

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

// Signals are cut first, so a reply that outlives its coroutine never calls back into it.
struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

class ReplyFinished final
{
public:
    explicit ReplyFinished(QNetworkReply *reply) : m_reply(reply) {}
    ~ReplyFinished() { QObject::disconnect(m_connection); }
    ReplyFinished(const ReplyFinished &) = delete;
    ReplyFinished &operator=(const ReplyFinished &) = delete;

    bool await_ready() const noexcept { return m_reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_connection = QObject::connect(m_reply, &QNetworkReply::finished, m_reply,
                                        [handle] { handle.resume(); });
    }
    void await_resume() noexcept { QObject::disconnect(m_connection); }

private:
    QNetworkReply *m_reply;
    QMetaObject::Connection m_connection;
};

// A reply whose body came from the server, whatever its HTTP status: those are read like any
// other body. Everything else (connection, TLS, time-out) is a failed request.
bool bodyArrived(const QNetworkReply &reply)
{
    const int code = reply.error();
    return code == QNetworkReply::NoError || (code >= 201 && code <= 299) ||
           (code >= 401 && code <= 499);
}

std::optional<std::string> readTextFile(const std::filesystem::path &path, QString *error)
{
    QFile file(qtPath(path));
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return file.readAll().toStdString();
}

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

std::string toString(UpdateStatus status)
{
    switch (status) {
    case UpdateStatus::unknown:
        return "UpdateStatus.unknown";
    case UpdateStatus::upToDate:
        return "UpdateStatus.upToDate";
    case UpdateStatus::readyToDownload:
        return "UpdateStatus.readyToDownload";
    case UpdateStatus::readyToInstall:
        return "UpdateStatus.readyToInstall";
    }
    return "UpdateStatus.unknown";
}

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
}

UpdateManager::~UpdateManager() = default;

QUrl UpdateManager::manifestUrl() const
{
    return QUrl(
        QString::fromStdString(m_options.serverAddress + "/" + m_options.platform + ".json"));
}

QNetworkRequest UpdateManager::requestFor(const QUrl &url) const
{
    QNetworkRequest request(url);
    if (m_options.sslConfiguration)
        request.setSslConfiguration(*m_options.sslConfiguration);
    return request;
}

Task<UpdateCheckResult> UpdateManager::checkForUpdates()
{
    std::optional<LocalUpdatePackageModel> localPackage = co_await checkForLocalUpdates();
    std::optional<UpdateManifestModel> localManifest;
    if (localPackage)
        localManifest = fetchLocalUpdateManifest(*localPackage);

    const QUrl url = manifestUrl();
    log().info("Checking for software updates from " + url.toString().toStdString());
    ReplyPtr reply(m_network->get(requestFor(url)));
    ReplyFinished finished(reply.get());
    co_await finished;

    std::optional<UpdateManifestModel> server;
    if (!bodyArrived(*reply)) {
        log().info("Unable to fetch Update Manifest", reply->errorString().toStdString());
    } else {
        try {
            server = UpdateManifestModel::fromJson(reply->readAll().toStdString());
            if (server->version != m_currentVersion && !SemanticVersion::parse(server->version))
                throw UpdateManifestError("\"version\" is not a semantic version: " +
                                          server->version);
        } catch (const std::exception &error) {
            log().warning("Unable to parse Update Manifest", error);
            server.reset();
        }
    }

    if (!server) {
        if (localPackage && localManifest) {
            log().info("Suitable local update package located. Using that instead");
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
    co_return UpdateCheckResult{UpdateStatus::unknown};
}

Task<std::optional<LocalUpdatePackageModel>> UpdateManager::checkForLocalUpdates()
{
    const std::optional<SemanticVersion> current = SemanticVersion::parse(m_currentVersion);
    std::optional<LocalUpdatePackageModel> newest;
    std::error_code error;
    for (const auto &entry :
         std::filesystem::directory_iterator(m_options.updateDirectory, error)) {
        if (!entry.is_regular_file(error) || !isPackageExtension(entry.path()))
            continue;
        try {
            LocalUpdatePackageModel package = LocalUpdatePackageModel::fromPath(entry.path());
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
        QString readError;
        const std::optional<std::string> text = readTextFile(newest->manifestFilePath, &readError);
        if (!text)
            throw UpdateManifestError(readError.toStdString());
        manifest = UpdateManifestModel::fromJson(*text);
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

std::optional<UpdateManifestModel>
UpdateManager::fetchLocalUpdateManifest(const LocalUpdatePackageModel &package) const
{
    try {
        QString readError;
        const std::optional<std::string> text = readTextFile(package.manifestFilePath, &readError);
        if (!text) {
            if (readError.isEmpty())
                return std::nullopt;
            throw UpdateManifestError(readError.toStdString());
        }
        return UpdateManifestModel::fromJson(*text);
    } catch (const std::exception &error) {
        log().warning("Failed to parse local Update Item Manifest", error);
        return std::nullopt;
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
        co_return DownloadResult{};
    }
    DownloadSlot slot{m_downloading};
    m_downloading = true;
    DownloadResult result = co_await downloadUpdatePackage(*m_lastManifest);
    m_updatePackagePath = result.path;
    co_return result;
}

Task<DownloadResult> UpdateManager::downloadUpdatePackage(UpdateManifestModel manifest)
{
    const std::optional<std::string> fileName = manifest.packageFileName();
    if (!fileName) {
        log().warning("The update manifest's download path is not a plain file name: " +
                      manifest.downloadPath);
        co_return DownloadResult{};
    }
    const std::filesystem::path target = m_options.updateDirectory / *fileName;
    std::optional<LocalUpdatePackageModel> package;
    try {
        package = LocalUpdatePackageModel::fromPath(target);
    } catch (const PackageNameError &error) {
        log().warning("Downloaded update package cannot be kept", error);
        co_return DownloadResult{};
    }
    const QUrl url = manifest.getDownloadUrl(m_options.serverAddress);
    log().info("Downloading Update package from " + url.toString().toStdString());

    std::filesystem::path partPath = target;
    partPath += ".part";
    QDir().mkpath(qtPath(m_options.updateDirectory));
    QFile part(qtPath(partPath));
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        log().info("Error occurred whilst downloading update file.",
                   part.errorString().toStdString());
        co_return DownloadResult{};
    }
    QString writeError;
    // Declared after the file, so it goes first and no piece reaches a closed file.
    ReplyPtr reply(m_network->get(requestFor(url)));
    QNetworkReply *replyPointer = reply.get();
    QObject::connect(replyPointer, &QNetworkReply::readyRead, replyPointer,
                     [replyPointer, filePointer = &part, errorPointer = &writeError] {
                         const QByteArray piece = replyPointer->readAll();
                         if (!errorPointer->isEmpty())
                             return;
                         if (filePointer->write(piece) != piece.size()) {
                             *errorPointer = filePointer->errorString();
                             QMetaObject::invokeMethod(replyPointer, &QNetworkReply::abort,
                                                       Qt::QueuedConnection);
                         }
                     });
    ReplyFinished finished(replyPointer);
    co_await finished;
    if (writeError.isEmpty() && bodyArrived(*reply)) {
        const QByteArray rest = reply->readAll();
        if (part.write(rest) != rest.size() || !part.flush())
            writeError = part.errorString();
    }
    part.close();
    if (!writeError.isEmpty() || !bodyArrived(*reply)) {
        log().info("Error occurred whilst downloading update file.",
                   (writeError.isEmpty() ? reply->errorString() : writeError).toStdString());
        co_return DownloadResult{};
    }
    reply.reset();

    QFuture<bool> verification =
        verifyUpdateFile(VerifyUpdateFileParams{trimmed(manifest.checksum), partPath.string()});
    const bool verified = co_await awaited(verification);
    if (!verified) {
        log().warning("Downloaded update package failed integrity check");
        co_return DownloadResult{};
    }
    std::error_code error;
    std::filesystem::rename(partPath, target, error);
    if (error) {
        log().info("Error occurred whilst downloading update file.", error.message());
        co_return DownloadResult{};
    }
    QSaveFile manifestFile(qtPath(package->manifestFilePath));
    const QByteArray manifestText = QByteArray::fromStdString(manifest.toJson());
    if (!manifestFile.open(QIODevice::WriteOnly) ||
        manifestFile.write(manifestText) != manifestText.size() || !manifestFile.commit()) {
        log().info("Error occurred whilst downloading update file.",
                   manifestFile.errorString().toStdString());
        co_return DownloadResult{};
    }
    log().info("Download complete");
    co_return DownloadResult{true, target.string()};
}

QFuture<bool> UpdateManager::verifyUpdateFile(VerifyUpdateFileParams params)
{
    return runInBackground([params = std::move(params)] {
        QFile file(QString::fromStdString(params.filePath));
        if (!file.exists() || !file.open(QIODevice::ReadOnly))
            return false;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!hash.addData(&file))
            return false;
        return hash.result().toHex().toStdString() ==
               QString::fromStdString(params.checksum).toLower().toStdString();
    });
}

Task<void> UpdateManager::executeUpdate()
{
    if (!m_updatePackagePath) {
        const std::string message = "updatePackagePath is null. executeUpdate() cannot proceed";
        log().severe(message);
        throw std::logic_error(message);
    }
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

    QDir().mkpath(qtPath(m_options.statusFile.parent_path()));
    QSaveFile status(qtPath(m_options.statusFile));
    const QByteArray versionText = QByteArray::fromStdString(version);
    if (!status.open(QIODevice::WriteOnly) || status.write(versionText) != versionText.size() ||
        !status.commit()) {
        const std::string message =
            "The update status file could not be written: " + status.errorString().toStdString();
        log().severe(message);
        throw std::runtime_error(message);
    }
    if (!QProcess::startDetached(QString::fromStdString(m_options.launcher),
                                 {QString::fromStdString(path)})) {
        const std::string message = "The installer could not be started with " + m_options.launcher;
        log().severe(message);
        throw std::runtime_error(message);
    }
}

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

Task<void> UpdateManager::cleanupFiles()
{
    QFuture<void> removal =
        runInBackground([directory = m_options.updateDirectory, status = m_options.statusFile] {
            std::error_code error;
            for (const auto &entry : std::filesystem::directory_iterator(directory, error)) {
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
