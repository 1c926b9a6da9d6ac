#include "app/effects/lumeno_actions/lumeno_device_actions.h"

#include "app/effects/async/waiting_dialog.h"
#include "app/effects/dialogs/service_dialogs.h"
#include "app/effects/file/show_file_writing.h"
#include "app/effects/file/showfile_actions.h"
#include "app/effects/required_services.h"
#include "app/lumeno/lumeno_discovery.h"
#include "app/services/file_panels.h"
#include "app/services/notices.h"
#include "app/store/app_state.h"
#include "app/store/connected_lumenos/connected_lumenos_actions.h"
#include "app/store/connected_lumenos/displayed_device_text.h"
#include "app/store/store.h"
#include "core/async/background_work.h"
#include "core/async/delay.h"
#include "core/async/future_awaiter.h"
#include "core/async/qt_clock.h"
#include "core/files/commit_whole.h"
#include "core/logging/log_fallback.h"
#include "core/logging/logging_manager.h"
#include "core/storage/showfile_reading.h"
#include "core/storage/storage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>

#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace tavrel {

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::seconds kSearchDuration{30};
constexpr std::chrono::milliseconds kReportBatchInterval{100};
// New rows cost the screen most: a batch lists at most this many devices, the rest follow.
constexpr std::size_t kMaxReportsPerBatch = 50;
constexpr const char *kUploadingMessage = "Uploading showfile. This may take a while...";
constexpr const char *kUploadFailedLog = "Failed to upload showfile to lumeno.";

LumenoDiscovery &discoveryOf(Store &store)
{
    if (LumenoDiscovery *discovery = store.services().lumenoDiscovery)
        return *discovery;
    throw std::logic_error(kLumenoDiscoveryNotInitialized);
}

void warnDeviceLog(const std::string &message, std::exception_ptr error)
{
    if (LoggingManager::isInitialized())
        LoggingManager::instance().general().warning(message, describeException(error));
}

std::chrono::milliseconds transferMinimum(Store &store)
{
    return store.services().minimumDurations.deviceTransfer;
}

Task<void> stopSearch(Store &store)
{
    QFuture<void> stopping = discoveryOf(store).stopDiscovery();
    co_await awaited(std::move(stopping));
    store.dispatch(SetIsSearchingForLumenos{false});
}

Task<void> stopSearchLater(Store &store)
{
    co_await delay(store.clock(), kSearchDuration);
    store.dispatch(stopLumenoDiscovery());
}

Task<void> search(Store &store)
{
    if (!store.services().lumenoDiscovery) {
        // The discovery could not even be set up at start: said like any other search that
        // cannot run.
        showErrorSnackbar(store.services().notices, kDiscoveryUnavailableNotice);
        store.dispatch(SetIsSearchingForLumenos{false});
    }
    LumenoDiscovery &discovery = discoveryOf(store);
    store.dispatch(SetIsSearchingForLumenos{true});
    store.dispatch(ClearConnectedLumenos{});
    OrderedSet<std::string> own;
    for (std::string &address : LumenoDiscovery::queryNetworkInterfaces())
        own.insert(std::move(address));
    store.dispatch(SetOwnAddresses{std::move(own)});
    store.dispatch(AsyncAction{"stopLumenoDiscoveryAfterSearch", stopSearchLater});

    const std::shared_ptr<LumenoDeviceStream> reports = discovery.startDiscovery();
    // Every dispatch rebuilds the screens: a burst of reports (hundreds of devices answering at
    // once) goes to the store in batches of a bounded size, at most one per interval of real
    // time.
    QtClock realTime;
    QElapsedTimer sinceDispatch;
    while (true) {
        LumenoDeviceStream::Next next = reports->next();
        std::optional<LumenoDeviceModel> report = co_await next;
        if (!report)
            break;
        OrderedMap<std::string, LumenoDeviceModel> batch;
        batch.insert(report->ipAddress, *report);
        const auto takeWaiting = [&] {
            for (LumenoDeviceModel &waiting :
                 reports->takeWaiting(kMaxReportsPerBatch - batch.size())) {
                const std::string address = waiting.ipAddress;
                batch.insert(address, std::move(waiting));
            }
        };
        takeWaiting();
        if (sinceDispatch.isValid() && sinceDispatch.elapsed() < kReportBatchInterval.count()) {
            co_await delay(realTime, kReportBatchInterval -
                                         std::chrono::milliseconds(sinceDispatch.elapsed()));
            // Ended meanwhile: a later search may have cleared the list already.
            if (reports->isClosed())
                break;
            takeWaiting();
        }
        store.dispatch(AddConnectedLumenos{std::move(batch)});
        sinceDispatch.start();
    }
    if (reports->endedUnavailable())
        showErrorSnackbar(store.services().notices, kDiscoveryUnavailableNotice);
    store.dispatch(SetIsSearchingForLumenos{false});
}

Task<void> uploadUnderDialog(Store &store, const LumenoDeviceModel &device, fs::path file)
{
    Task<void> uploading =
        uploadFileToLumeno(lumenoUri(device.ipAddress, QStringLiteral("/upload")), std::move(file),
                           deviceTransferLimits(store.services()));
    Task<void> waiting = showGeneralWaitingDialog(store, std::move(uploading), kUploadingMessage,
                                                  transferMinimum(store));
    co_await std::move(waiting);
}

Task<void> writeTemporaryShowfile(Store &store, fs::path target)
{
    const AppState &state = *store.state();
    Storage &storage = storageFor(store, "The device actions");
    QFuture<FileWriteResult> writing = storage.writeCurrentShowToArchive(
        showWriteArguments(state, state.fileState->manifest, std::move(target), storage));
    Task<FileWriteResult> waiting = showGeneralWaitingDialog(
        store, std::move(writing), "Preparing Showfile", transferMinimum(store));
    const FileWriteResult result = co_await std::move(waiting);
    if (!result.success)
        throw std::runtime_error("The show could not be written: " + result.message);
}

Task<void> uploadCurrent(Store &store, LumenoDeviceModel device)
{
    std::string showName = store.state()->fileState->manifest.fileName;
    if (showName.empty())
        showName = "Untitled Show";
    AlertContent confirmation{"Upload " + showName + "?",
                              "Are you sure you want to upload the current showfile to " +
                                  displayedDeviceText(device.deviceName),
                              {"Cancel", "Upload"},
                              true};
    Task<std::optional<int>> asking = showAlert(store, std::move(confirmation));
    if (co_await std::move(asking) != 1)
        co_return;

    // Named after the show, so the next upload of a show of that name replaces it.
    const fs::path target =
        storageFor(store, "The device actions").getShowfileTempStorageDirectory() /
        (showName + ".tavrel");
    std::exception_ptr error;
    try {
        Task<void> writing = writeTemporaryShowfile(store, target);
        co_await std::move(writing);
        Task<void> uploading = uploadUnderDialog(store, device, target);
        co_await std::move(uploading);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        warnDeviceLog(kUploadFailedLog, error);
        showErrorSnackbar(store.services().notices,
                          "An error has occured: Unable to upload showfile");
        co_return;
    }
    showSuccessSnackbar(store.services().notices, showName + " successfully uploaded to " +
                                                      displayedDeviceText(device.deviceName));
}

Task<void> uploadOther(Store &store, LumenoDeviceModel device)
{
    FilePanels *panels = store.services().filePanels;
    if (!panels)
        co_return;
    QFuture<FileResult> choosing = panels->showOpenFileDialog({kShowFileType}, "Upload");
    const FileResult chosen = co_await awaited(std::move(choosing));
    if (!chosen.result || !chosen.path)
        co_return;
    const fs::path file(*chosen.path);

    std::exception_ptr error;
    try {
        Task<void> uploading = uploadUnderDialog(store, device, file);
        co_await std::move(uploading);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        warnDeviceLog(kUploadFailedLog, error);
        showErrorSnackbar(store.services().notices, "An error occured: Unable to upload showfile");
        co_return;
    }
    showSuccessSnackbar(store.services().notices, file.stem().string() +
                                                      " successfully uploaded to " +
                                                      displayedDeviceText(device.deviceName));
}

// Where a download and the show file taken out of it lie until it is saved.
fs::path downloadBufferOf(const Storage &storage)
{
    return storage.getShowfileTempStorageDirectory() / "downloaded_showfile_buffer";
}

constexpr const char *kDownloadFailedNotice = "An error occured. Unable to download showfile";
constexpr const char *kSavingFailedLog = "Error occured when saving downloaded file to disk.";
constexpr const char *kSavingFailedNotice = "An error occurred. Unable to download showfile";
// The reply to the prepare request is dropped; more than this is no answer of a device.
constexpr std::int64_t kMaxPrepareReplyBytes = std::int64_t(1) << 20;

// The chosen place did not take the show file (a full disk, a folder that cannot be written):
// its text, which names the place and the reason, is the notice.
class ShowfileSaveError final : public std::runtime_error
{
public:
    ShowfileSaveError(const fs::path &target, const QString &reason)
        : std::runtime_error("The showfile could not be saved to " + target.string() + ": " +
                             reason.toStdString())
    {}
};

// Copies the show file over the chosen path, replacing it only once the whole copy is written.
// Blocking; runs on a worker.
void copyReplacing(const fs::path &source, const fs::path &target)
{
    QFile in(QString::fromStdString(source.string()));
    QSaveFile out(QString::fromStdString(target.string()));
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("The downloaded show file " + source.string() +
                                 " could not be read: " + in.errorString().toStdString());
    if (!out.open(QIODevice::WriteOnly))
        throw ShowfileSaveError(target, out.errorString());
    QByteArray piece;
    QString writeError;
    while (writeError.isEmpty() && !(piece = in.read(qint64(1) << 20)).isEmpty()) {
        if (out.write(piece) != piece.size())
            writeError = out.errorString();
    }
    const bool readFailed = in.error() != QFileDevice::NoError;
    // Cancelling replaces the reason with its own: it is taken before.
    if (!writeError.isEmpty() || readFailed)
        out.cancelWriting();
    if (readFailed)
        throw std::runtime_error("The downloaded show file " + source.string() +
                                 " could not be read: " + in.errorString().toStdString());
    if (!writeError.isEmpty())
        throw ShowfileSaveError(target, writeError);
    if (!commitWhole(out))
        throw ShowfileSaveError(target, out.errorString());
}

// The notice of a failed save: where and why when the chosen place refused the file.
std::string savingFailedNotice(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ShowfileSaveError &refused) {
        return refused.what();
    } catch (...) {
        return kSavingFailedNotice;
    }
}

// The prepare request under its busy dialog; false (noticed) when the device did not answer 200.
Task<bool> prepareDownload(Store &store, const LumenoDeviceModel &device,
                           const DeviceDownloadOptions &options)
{
    LumenoTransferLimits limits = deviceTransferLimits(store.services());
    // The device may pack a large show before it answers; its answer is a few bytes, and the
    // whole of it must come within the prepare's time.
    limits.silence = options.prepareTimeout;
    limits.total = options.prepareTimeout;
    limits.progressWindow = std::chrono::milliseconds(0);
    limits.maxBytes = kMaxPrepareReplyBytes;
    std::exception_ptr error;
    try {
        Task<int> asking = requestLumenoStatus(
            lumenoUri(device.ipAddress, QStringLiteral("/prepareShowfileDownload")), limits);
        Task<int> waiting = showGeneralWaitingDialog(
            store, std::move(asking), "Lumeno is preparing the showfile", transferMinimum(store));
        const int status = co_await std::move(waiting);
        if (status != 200)
            throw LumenoRequestError("The device answered the prepare request with status " +
                                     std::to_string(status));
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        co_return true;
    warnDeviceLog("Failed to download showfile.", error);
    showErrorSnackbar(store.services().notices, "An Error occured. Unable to download showfile.");
    co_return false;
}

// What the download step gave: the show file taken out of it, or where it failed.
struct FetchedShowfile
{
    std::optional<fs::path> showfile;
    std::exception_ptr transferError;
    std::exception_ptr extractionError;
};

// Streams the download into the buffer folder, then takes the show file out of it and checks
// that it is one this program can open.
Task<FetchedShowfile> downloadAndExtract(Store &store, LumenoDeviceModel device,
                                         LumenoTransferLimits limits)
{
    Storage &storage = storageFor(store, "The device actions");
    const fs::path buffer = downloadBufferOf(storage);
    const fs::path archive = buffer / "download.zip";
    FetchedShowfile fetched;
    try {
        fs::create_directories(archive.parent_path());
        Task<std::int64_t> fetching = downloadFromLumeno(
            lumenoUri(device.ipAddress, QStringLiteral("/showfileDownload")), archive, limits);
        if (co_await std::move(fetching) == 0)
            throw LumenoRequestError("The device sent no show file");
    } catch (...) {
        fetched.transferError = std::current_exception();
    }
    if (fetched.transferError)
        co_return fetched;
    try {
        const fs::path showfile = buffer / "downloaded_show.tavrel";
        QFuture<void> extracting =
            runInBackground([archive, showfile, maxBytes = std::uint64_t(limits.maxBytes)] {
                extractNestedShowfileTo(archive, showfile, maxBytes);
            });
        co_await awaited(std::move(extracting));
        std::error_code ignored;
        fs::remove(archive, ignored);
        QFuture<ShowfileValidationResult> validating = storage.validateShowfile(showfile);
        const ShowfileValidationResult validation = co_await awaited(std::move(validating));
        if (!validation.isValid)
            throw std::runtime_error("The downloaded file is no show file this program can open");
        fetched.showfile = showfile;
    } catch (...) {
        fetched.extractionError = std::current_exception();
    }
    co_return fetched;
}

// The status of a download the device answered with an error; nullopt for any other outcome.
std::optional<int> refusedStatusOf(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const LumenoRequestError &refused) {
        return refused.status();
    } catch (...) {
        return std::nullopt;
    }
}

// The download and its show file under the busy dialog; nullopt (noticed) when it failed. Only
// a show file this program can open is offered for saving.
Task<std::optional<fs::path>> fetchShowfile(Store &store, const LumenoDeviceModel &device,
                                            const LumenoTransferLimits &limits)
{
    Task<FetchedShowfile> fetching = downloadAndExtract(store, device, limits);
    Task<FetchedShowfile> waiting = showGeneralWaitingDialog(
        store, std::move(fetching), "Downloading showfile...", transferMinimum(store));
    const FetchedShowfile fetched = co_await std::move(waiting);
    if (const std::optional<int> status = refusedStatusOf(fetched.transferError)) {
        warnDeviceLog("The device answered the showfile download with an error.",
                      fetched.transferError);
        showErrorSnackbar(store.services().notices, std::string(kDownloadFailedNotice) +
                                                        ": the device answered with an error "
                                                        "(status " +
                                                        std::to_string(*status) + ")");
    } else if (fetched.transferError) {
        warnDeviceLog("Failed to download showfile, bytes was null or empty",
                      fetched.transferError);
        showErrorSnackbar(store.services().notices, kDownloadFailedNotice);
    } else if (fetched.extractionError) {
        warnDeviceLog(kSavingFailedLog, fetched.extractionError);
        showErrorSnackbar(store.services().notices, kSavingFailedNotice);
    }
    co_return fetched.showfile;
}

// Fetches the device's show and saves it where the user chooses; the saved path, or nullopt
// when it failed (noticed) or the user chose no place.
Task<std::optional<fs::path>> fetchAndSave(Store &store, LumenoDeviceModel device,
                                           DeviceDownloadOptions options)
{
    Task<bool> preparing = prepareDownload(store, device, options);
    if (!co_await std::move(preparing))
        co_return std::nullopt;
    LumenoTransferLimits limits = deviceTransferLimits(store.services());
    limits.progressWindow = options.progressWindow;
    limits.maxBytes = options.maxBytes;
    Task<std::optional<fs::path>> fetching = fetchShowfile(store, device, limits);
    const std::optional<fs::path> showfile = co_await std::move(fetching);
    if (!showfile)
        co_return std::nullopt;

    FilePanels *panels = store.services().filePanels;
    if (!panels)
        co_return std::nullopt;
    QFuture<std::optional<std::string>> choosing =
        panels->showSaveFileDialog({kShowFileType}, suggestedShowfileName(device.showName));
    const std::optional<std::string> path = co_await awaited(std::move(choosing));
    if (!path)
        co_return std::nullopt;

    std::exception_ptr error;
    try {
        // Up to the download limit: written on a worker, behind a busy dialog.
        QFuture<void> copying = runInBackground(
            [source = *showfile, target = fs::path(*path)] { copyReplacing(source, target); });
        Task<void> waiting =
            showGeneralWaitingDialog(store, std::move(copying), "Saving showfile...",
                                     store.services().minimumDurations.saving);
        co_await std::move(waiting);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        warnDeviceLog(kSavingFailedLog, error);
        showErrorSnackbar(store.services().notices, savingFailedNotice(error));
        co_return std::nullopt;
    }
    co_return fs::path(*path);
}

// Removes the download's folder at once if the action goes before it was emptied: the program
// quits while the download runs.
class DownloadBufferGuard final
{
public:
    explicit DownloadBufferGuard(const Storage *storage)
    {
        if (storage)
            m_buffer = downloadBufferOf(*storage);
    }
    ~DownloadBufferGuard()
    {
        std::error_code ignored;
        if (m_buffer)
            fs::remove_all(*m_buffer, ignored);
    }
    DownloadBufferGuard(const DownloadBufferGuard &) = delete;
    DownloadBufferGuard &operator=(const DownloadBufferGuard &) = delete;
    void dismiss() { m_buffer.reset(); }

private:
    std::optional<fs::path> m_buffer;
};

Task<void> download(Store &store, LumenoDeviceModel device, DeviceDownloadOptions options)
{
    // Before the download's tasks: it goes after them, once the partial file is closed.
    DownloadBufferGuard leftovers(store.services().storage);
    std::optional<fs::path> saved;
    std::exception_ptr error;
    try {
        Task<std::optional<fs::path>> fetching = fetchAndSave(store, device, options);
        saved = co_await std::move(fetching);
    } catch (...) {
        error = std::current_exception();
    }
    // Whatever happened, nothing of the download stays behind.
    if (Storage *storage = store.services().storage) {
        // Up to the download limit's worth of files: freed on a worker.
        QFuture<bool> clearing = removeDownloadLeftovers(*storage);
        leftovers.dismiss();
        if (!co_await awaited(std::move(clearing)))
            warnDeviceLog("The download buffer could not be emptied.", nullptr);
    }
    if (error)
        std::rethrow_exception(error);
    if (!saved)
        co_return;

    try {
        AlertContent question{"",
                              "Would you like to open " + displayedDeviceText(device.showName) +
                                  " now?\nAll unsaved changes to your current file will be lost.",
                              {"Not now", "Open"},
                              true};
        Task<std::optional<int>> asking = showAlert(store, std::move(question));
        if (co_await std::move(asking) == 1) {
            Task<bool> opening =
                openShowfileFrom(store, OpenShowfileSource{false, std::nullopt, *saved});
            if (!co_await std::move(opening))
                showErrorSnackbar(store.services().notices,
                                  "An error occurred opening the showfile. Please try again");
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        warnDeviceLog(kSavingFailedLog, error);
        showErrorSnackbar(store.services().notices, kSavingFailedNotice);
    }
}

} // namespace

QFuture<bool> removeDownloadLeftovers(const Storage &storage)
{
    return runInBackground([buffer = downloadBufferOf(storage)] {
        std::error_code ec;
        fs::remove_all(buffer, ec);
        return !ec;
    });
}

LumenoTransferLimits deviceTransferLimits(const AppStoreServices &services)
{
    LumenoTransferLimits limits;
    limits.silence = services.deviceInactivityTimeout;
    return limits;
}

std::string suggestedShowfileName(const std::string &showName)
{
    std::string cleaned;
    for (const char c : displayedDeviceText(showName)) {
        const auto byte = static_cast<unsigned char>(c);
        cleaned += (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) ? '_' : c;
    }
    // 255 bytes is the usual limit of a name; keep room for the extension and whole UTF-8
    // sequences.
    constexpr std::size_t kMaxStem = 200;
    if (cleaned.size() > kMaxStem) {
        std::size_t cut = kMaxStem;
        while (cut > 0 && (static_cast<unsigned char>(cleaned[cut]) & 0xC0) == 0x80)
            --cut;
        cleaned.resize(cut);
    }
    if (cleaned == "." || cleaned == "..")
        cleaned = "_";
    return cleaned + ".tavrel";
}

AsyncAction startLumenoDiscovery()
{
    return AsyncAction{"startLumenoDiscovery", search};
}

AsyncAction stopLumenoDiscovery()
{
    return AsyncAction{"stopLumenoDiscovery", stopSearch};
}

AsyncAction uploadCurrentShowfile(LumenoDeviceModel device)
{
    return AsyncAction{"uploadCurrentShowfile", [device = std::move(device)](Store &store) {
                           return uploadCurrent(store, device);
                       }};
}

AsyncAction uploadOtherShowfile(LumenoDeviceModel device)
{
    return AsyncAction{"uploadOtherShowfile", [device = std::move(device)](Store &store) {
                           return uploadOther(store, device);
                       }};
}

AsyncAction downloadShowfile(LumenoDeviceModel device, DeviceDownloadOptions options)
{
    return AsyncAction{"downloadShowfile", [device = std::move(device), options](Store &store) {
                           return download(store, device, options);
                       }};
}

} // namespace tavrel
