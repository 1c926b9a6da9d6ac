#pragma once

#include "app/updates/update_manifest.h"
#include "app/updates/update_transfer.h"
#include "core/async/task.h"
#include "core/enum-converters/enum_words.h"

#include <QFuture>
#include <QSslConfiguration>
#include <QUrl>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;
class QNetworkRequest;
class QThreadPool;

namespace tavrel {

class Storage;

enum class UpdateStatus { unknown, upToDate, readyToDownload, readyToInstall };
// "UpdateStatus." followed by the value's name.
template <> struct EnumWords<UpdateStatus>
{
    static constexpr std::string_view kTypeName = "UpdateStatus";
    static constexpr std::array<std::string_view, 4> kValueNames = {
        "unknown", "upToDate", "readyToDownload", "readyToInstall"};
    static constexpr std::string_view kOutsideName = "unknown";
};

struct UpdateCheckResult
{
    UpdateStatus status = UpdateStatus::unknown;
};

struct DownloadResult
{
    bool success = false;
    std::optional<std::string> path;
    // Not started: a download of the update runs already and will report its own outcome.
    bool alreadyRunning = false;
};

struct VerifyUpdateFileParams
{
    std::string checksum;
    std::string filePath;
};

// "macos", "windows" or "linux": names the manifest and the installer of this system.
std::string updatePlatformWord();

inline constexpr const char *kUpdateServerPath = "/storage/v1/object/public/orvant-artifacts";
inline constexpr const char *kUpdateManagerNotInitialized =
    "Ensure UpdateManagger.initialize() has been called before accessing the instance property";

struct UpdateManagerOptions
{
    // The update server's base address (scheme, host and kUpdateServerPath).
    std::string serverAddress;
    std::filesystem::path updateDirectory;
    std::filesystem::path statusFile;
    std::string platform = updatePlatformWord();
    // Started without waiting, with the package's path as its only argument.
    std::string launcher;
    // No package larger than this is downloaded, whatever its manifest declares.
    std::int64_t packageByteCap = kUpdatePackageByteCap;
    // A request to the update server that goes silent or trickles fails (tests shorten them).
    TransferInactivityLimits inactivity;
    // For the update server's requests (tests trust their own certificate authority); the
    // default configuration when none. Certificate errors always fail the request.
    std::optional<QSslConfiguration> sslConfiguration;
};

// Checks the update server for a newer version, downloads and verifies its package into the
// update directory, falls back on a verified package there when the server cannot be reached,
// starts the installer, and cleans up after the update. Lives on the UI thread; its waits never
// block it.
class UpdateManager final
{
public:
    // Creates the single instance (logging on "AUTO_UPDATE"); a second call keeps the first one.
    // Throws std::invalid_argument for a server address that is no URL.
    static UpdateManager &initialize(std::string currentVersion, UpdateManagerOptions options);
    // Throws std::logic_error (kUpdateManagerNotInitialized) before initialize.
    static UpdateManager &instance();
    static bool isInitialized();

    // A manager of its own; initialize builds the single instance with this.
    UpdateManager(std::string currentVersion, UpdateManagerOptions options);
    ~UpdateManager();
    UpdateManager(const UpdateManager &) = delete;
    UpdateManager &operator=(const UpdateManager &) = delete;

    const std::string &currentVersion() const { return m_currentVersion; }
    const std::string &serverAddress() const { return m_options.serverAddress; }
    const std::optional<UpdateManifestModel> &lastManifest() const { return m_lastManifest; }
    const std::optional<std::string> &updatePackagePath() const { return m_updatePackagePath; }
    // The server address + "/" + the platform word + ".json".
    QUrl manifestUrl() const;

    // Never throws for network or manifest faults: they give unknown or the local fallback. The
    // manifest is taken only from the server's origin and only up to kUpdateManifestByteLimit.
    Task<UpdateCheckResult> checkForUpdates();
    // Streams the package of the last manifest into "<name>.part" and renames it once it is
    // whole and verified; the partial file goes at once when anything fails. The package is
    // refused beyond its manifest's downloadSize or packageByteCap, and taken only from the
    // server's origin. One download at a time: a call while one runs fails at once.
    Task<DownloadResult> downloadUpdate();
    // Verifies the package once more, records its version in the status file and hands the
    // package to the launcher without waiting for it. Throws when any step fails.
    Task<void> executeUpdate();
    // The status file names the running version.
    bool didJustUpdate() const;
    // Deletes the packages, their manifests, partial downloads and the status file.
    Task<void> cleanupFiles();

    // On a background worker: the file's SHA-256 equals the checksum, ignoring case.
    static QFuture<bool> verifyUpdateFile(VerifyUpdateFileParams params);

private:
    Task<std::optional<LocalUpdatePackageModel>> checkForLocalUpdates();
    Task<std::optional<UpdateManifestModel>>
    fetchLocalUpdateManifest(LocalUpdatePackageModel package) const;
    Task<DownloadResult> downloadUpdatePackage(UpdateManifestModel manifest);
    // Streams the package into partPath and verifies it there; false when anything failed.
    Task<bool> receivePackage(const UpdateManifestModel &manifest,
                              const std::filesystem::path &partPath);
    QUrl serverOrigin() const;
    QNetworkRequest requestFor(const QUrl &url) const;

    std::string m_currentVersion;
    UpdateManagerOptions m_options;
    std::optional<UpdateManifestModel> m_lastManifest;
    std::optional<std::string> m_updatePackagePath;
    bool m_downloading = false;
    std::unique_ptr<QNetworkAccessManager> m_network;
    // Writes downloaded packages, one piece after the other.
    std::unique_ptr<QThreadPool> m_writerPool;
};

// Starts the single update manager for the running version, with the update folder of the
// storage, the server and the launcher of the build settings. Logging must be up. Calling it
// again keeps the manager that exists.
UpdateManager &startUpdateManager(const Storage &storage);

} // namespace tavrel
