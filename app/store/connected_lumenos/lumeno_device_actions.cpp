/*
 * Runs the device search and the show file transfers as coroutines started through the store. A
 * search feeds each discovery report into the device slice until the report stream ends, while a
 * separate timed action asks for the stop. Transfers run under a waiting dialog and turn failures
 * into a log entry and a notice, so a failed step ends the action before its success path. The
 * public functions at the end only wrap these coroutines in named actions.
 */
#include "app/store/connected_lumenos/lumeno_device_actions.h"

#include "app/lumeno/lumeno_discovery.h"
#include "app/lumeno/lumeno_http.h"
#include "app/services/file_panels.h"
#include "app/services/notices.h"
#include "app/store/app_state.h"
#include "app/store/async/waiting_dialog.h"
#include "app/store/connected_lumenos/connected_lumenos_actions.h"
#include "app/store/dialogs/service_dialogs.h"
#include "app/store/file/show_file_writing.h"
#include "app/store/file/showfile_actions.h"
#include "app/store/required_services.h"
#include "app/store/store.h"
#include "core/async/delay.h"
#include "core/async/future_awaiter.h"
#include "core/logging/log_fallback.h"
#include "core/logging/logging_manager.h"
#include "core/storage/storage.h"

#include <QSaveFile>

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace tavrel {

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::seconds kSearchDuration{30};
constexpr const char *kUploadingMessage = "Uploading showfile. This may take a while...";
constexpr const char *kUploadFailedLog = "Failed to upload showfile to lumeno.";

// Throws when no discovery service is set, so callers get a reference and need no null test.
LumenoDiscovery &discoveryOf(Store &store)
{
    if (LumenoDiscovery *discovery = store.services().lumenoDiscovery)
        return *discovery;
    throw std::logic_error(kLumenoDiscoveryNotInitialized);
}

// Without an initialized logging manager the message is dropped and the action goes on.
void logWarning(const std::string &message, std::exception_ptr error)
{
    if (LoggingManager::isInitialized())
        LoggingManager::instance().general().warning(message, describeException(error));
}

std::chrono::milliseconds transferMinimum(Store &store)
{
    return store.services().minimumDurations.deviceTransfer;
}

// The flag is cleared only after the discovery has finished stopping. search() clears it as well
// when its stream ends; clearing it twice is harmless, since the reducer keeps the slice when
// nothing differs.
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
    // Looked up before the first dispatch, so a missing service throws while the searching flag
    // and the device list are still untouched.
    LumenoDiscovery &discovery = discoveryOf(store);
    store.dispatch(SetIsSearchingForLumenos{true});
    store.dispatch(ClearConnectedLumenos{});
    OrderedSet<std::string> own;
    for (std::string &address : LumenoDiscovery::queryNetworkInterfaces())
        own.insert(std::move(address));
    store.dispatch(SetOwnAddresses{std::move(own)});
    // Started as an action of its own. Awaiting the timer here would hold back startDiscovery()
    // for the whole 30 seconds.
    store.dispatch(AsyncAction{"stopLumenoDiscoveryAfterSearch", stopSearchLater});

    const std::shared_ptr<LumenoDeviceStream> reports = discovery.startDiscovery();
    while (true) {
        LumenoDeviceStream::Next next = reports->next();
        // Suspends until the stream has something to give; an empty optional marks its end and is
        // the only regular way out of the loop.
        std::optional<LumenoDeviceModel> report = co_await next;
        if (!report)
            break;
        // Each report goes out as a map with one entry, so a device is listed as soon as it is
        // reported. A later report for the same address replaces the earlier entry.
        OrderedMap<std::string, LumenoDeviceModel> entry;
        entry.insert(report->ipAddress, *report);
        store.dispatch(AddConnectedLumenos{std::move(entry)});
    }
    store.dispatch(SetIsSearchingForLumenos{false});
}

// The device is taken by reference and must outlive the task. Both callers hold it in their own
// coroutine frame and await the task there.
Task<void> uploadUnderDialog(Store &store, const LumenoDeviceModel &device, fs::path file)
{
    Task<void> uploading =
        uploadFileToLumeno(lumenoUri(device.ipAddress, QStringLiteral("/upload")), std::move(file),
                           store.services().deviceInactivityTimeout);
    Task<void> waiting = showGeneralWaitingDialog(store, std::move(uploading), kUploadingMessage,
                                                  transferMinimum(store));
    co_await std::move(waiting);
}

// Turns an unsuccessful write result into an exception, so that uploadCurrent handles a failed
// write and a failed upload in the same place.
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
    // The substitute name is used throughout: in the question, in the success notice and for the
    // temporary file, which becomes "Untitled Show.tavrel".
    if (showName.empty())
        showName = "Untitled Show";
    AlertContent confirmation{"Upload " + showName + "?",
                              "Are you sure you want to upload the current showfile to " +
                                  device.deviceName,
                              {"Cancel", "Upload"},
                              true};
    Task<std::optional<int>> asking = showAlert(store, std::move(confirmation));
    // 1 is the position of "Upload" among the button labels. Any other answer, an empty one
    // included, ends the action before a file is written.
    if (co_await std::move(asking) != 1)
        co_return;

    // Named after the show, so the next upload of a show of that name replaces it.
    const fs::path target =
        storageFor(store, "The device actions").getShowfileTempStorageDirectory() /
        (showName + ".tavrel");
    // Covers both steps below: when the write throws, the upload is not started, and either
    // failure ends in the same notice. The success notice is reached only with no exception
    // stored.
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
        logWarning(kUploadFailedLog, error);
        showErrorSnackbar(store.services().notices,
                          "An error has occured: Unable to upload showfile");
        co_return;
    }
    showSuccessSnackbar(store.services().notices,
                        showName + " successfully uploaded to " + device.deviceName);
}

// Having no file panels or no chosen path ends the action without a notice, as nothing has been
// attempted yet.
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
        logWarning(kUploadFailedLog, error);
        showErrorSnackbar(store.services().notices, "An error occured: Unable to upload showfile");
        co_return;
    }
    // The stem is the file name without folder and last extension: "/shows/Tour.tavrel" is
    // reported as "Tour".
    showSuccessSnackbar(store.services().notices,
                        file.stem().string() + " successfully uploaded to " + device.deviceName);
}

// QSaveFile writes to a temporary file and puts it in place of the target on commit, so a failed
// write leaves an existing file as it was. The conditions run in order: a failed open or a short
// write means that commit() is not reached.
void writeFileReplacing(const fs::path &path, const QByteArray &bytes)
{
    QSaveFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("The show file " + path.string() +
                                 " could not be written: " + file.errorString().toStdString());
}

// Goes through the device's two steps, prepare and fetch, and only then asks where to save. The
// bytes stay in memory until a path is chosen, so a failed transfer shows no save dialog and a
// cancelled dialog leaves nothing on disk.
Task<void> download(Store &store, LumenoDeviceModel device)
{
    const std::chrono::milliseconds inactivity = store.services().deviceInactivityTimeout;
    Notices *notices = store.services().notices;

    std::exception_ptr error;
    try {
        Task<LumenoReply> asking = getFromLumeno(
            lumenoUri(device.ipAddress, QStringLiteral("/prepareShowfileDownload")), inactivity);
        Task<LumenoReply> waiting = showGeneralWaitingDialog(
            store, std::move(asking), "Lumeno is preparing the showfile", transferMinimum(store));
        const LumenoReply prepared = co_await std::move(waiting);
        // A reply with another status arrives here as an ordinary value, so it is turned into an
        // exception to join the failure path below.
        if (prepared.status != 200)
            throw LumenoRequestError("The device answered the prepare request with status " +
                                     std::to_string(prepared.status));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        logWarning("Failed to download showfile.", error);
        showErrorSnackbar(notices, "An Error occured. Unable to download showfile.");
        co_return;
    }

    // Declared outside the try block because the bytes are needed again after the save dialog.
    QByteArray body;
    try {
        Task<LumenoReply> fetching = getFromLumeno(
            lumenoUri(device.ipAddress, QStringLiteral("/showfileDownload")), inactivity);
        Task<LumenoReply> waiting = showGeneralWaitingDialog(
            store, std::move(fetching), "Downloading showfile...", transferMinimum(store));
        LumenoReply fetched = co_await std::move(waiting);
        body = std::move(fetched.body);
        if (body.isEmpty())
            throw LumenoRequestError("The device sent no show file");
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        logWarning("Failed to download showfile, bytes was null or empty", error);
        showErrorSnackbar(notices, "An error occured. Unable to download showfile");
        co_return;
    }

    FilePanels *panels = store.services().filePanels;
    if (!panels)
        co_return;
    QFuture<std::optional<std::string>> choosing =
        panels->showSaveFileDialog({kShowFileType}, suggestedShowfileName(device.showName));
    const std::optional<std::string> path = co_await awaited(std::move(choosing));
    if (!path)
        co_return;

    try {
        // The received bytes are not saved as they came: the show file is nested inside them and
        // has to be extracted first. The body is moved, so it must not be read after this call.
        QFuture<QByteArray> extracting =
            storageFor(store, "The device actions").extractNestedShowfile(std::move(body));
        const QByteArray showfile = co_await awaited(std::move(extracting));
        writeFileReplacing(fs::path(*path), showfile);

        AlertContent question{"",
                              "Would you like to open " + device.showName +
                                  " now?\nAll unsaved changes to your current file will be lost.",
                              {"Not now", "Open"},
                              true};
        Task<std::optional<int>> asking = showAlert(store, std::move(question));
        // The question comes after the file is written, so "Not now" or an empty answer still
        // leaves the download saved.
        if (co_await std::move(asking) == 1) {
            Task<bool> opening =
                openShowfileFrom(store, OpenShowfileSource{false, std::nullopt, fs::path(*path)});
            // A false result gets its own notice; the file saved above stays on disk.
            if (!co_await std::move(opening))
                showErrorSnackbar(notices,
                                  "An error occurred opening the showfile. Please try again");
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        logWarning("Error occured when saving downloaded file to disk.", error);
        showErrorSnackbar(notices, "An error occurred. Unable to download showfile");
    }
}

} // namespace

std::string suggestedShowfileName(const std::string &showName)
{
    std::string cleaned;
    for (const char c : showName) {
        // Unsigned, so that the bytes of multi-byte UTF-8 characters, all 0x80 or above, do not
        // count as below 0x20. "A/B" becomes "A_B", while accented letters pass unchanged.
        const auto byte = static_cast<unsigned char>(c);
        cleaned += (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) ? '_' : c;
    }
    // 255 bytes is the usual limit of a name; keep room for the extension and whole UTF-8
    // sequences.
    constexpr std::size_t kMaxStem = 200;
    if (cleaned.size() > kMaxStem) {
        std::size_t cut = kMaxStem;
        // UTF-8 continuation bytes have the bit form 10xxxxxx. If the cut would fall on one, it
        // moves back to the lead byte and the whole character is dropped: with a three-byte
        // character at indexes 199 to 201, the cut goes from 200 to 199. Index 200 exists because
        // the size is above 200.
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
    // The lambda is not a coroutine itself. It copies the captured device into the coroutine's
    // by-value parameter, so the running task does not depend on the lambda staying alive. The two
    // actions below do the same.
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

AsyncAction downloadShowfile(LumenoDeviceModel device)
{
    return AsyncAction{"downloadShowfile", [device = std::move(device)](Store &store) {
                           return download(store, device);
                       }};
}

} // namespace tavrel
