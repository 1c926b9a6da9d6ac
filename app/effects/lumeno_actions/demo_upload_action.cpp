/*
 * Runs the upload as one coroutine in two guarded stages: the resource's bytes are first written
 * to a temporary file, then that file is sent to the device behind a waiting dialog. Each stage
 * stores its exception and ends the action if there is one, so the upload starts only once the
 * copy is committed. A failed copy goes to the editor log and a failed upload to the general log,
 * while the user sees the same notice for both.
 */
#include "app/effects/lumeno_actions/demo_upload_action.h"

#include "app/effects/async/waiting_dialog.h"
#include "app/effects/lumeno_actions/lumeno_device_actions.h"
#include "app/effects/required_services.h"
#include "app/services/notices.h"
#include "app/store/connected_lumenos/displayed_device_text.h"
#include "app/store/store.h"
#include "assets/demo_show_asset.h"
#include "core/files/commit_whole.h"
#include "core/logging/log_fallback.h"
#include "core/logging/logging_manager.h"
#include "core/storage/storage.h"

#include <QSaveFile>

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace tavrel {

namespace fs = std::filesystem;

namespace {

constexpr const char *kUploadFailedNotice = "An error occured: Unable to upload showfile";

// The member pointer picks the channel; without an initialized LoggingManager there is no channel
// to pick, and the message goes to the fallback log.
void logOn(const Logger &(LoggingManager::*logger)() const, const std::string &message,
           std::exception_ptr error)
{
    if (LoggingManager::isInitialized())
        (LoggingManager::instance().*logger)().warning(message, describeException(error));
    else
        logWarning(message, describeException(error));
}

void copyDemoShow(const fs::path &target)
{
    const QByteArray bytes = demoShowBytes();
    if (bytes.isEmpty())
        throw std::runtime_error(std::string("The resource ") + kDemoShowAsset +
                                 " could not be read");
    QSaveFile file(QString::fromStdString(target.string()));
    // A short write counts as a failure too. The checks stop at the first that fails, before the
    // commit, so an older copy under this name is not replaced by a partial one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !commitWhole(file))
        throw std::runtime_error("The file " + target.string() +
                                 " could not be written: " + file.errorString().toStdString());
}

Task<void> uploadDemo(Store &store, LumenoDeviceModel device)
{
    Notices *notices = store.services().notices;
    std::exception_ptr error;
    fs::path target;
    try {
        target = storageFor(store, "The demonstration upload").getShowfileTempStorageDirectory() /
                 kDemoUploadFileName;
        copyDemoShow(target);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        logOn(&LoggingManager::editor,
              "An error occurred loading the demo showfile to upload to lumeno", error);
        showErrorSnackbar(notices, kUploadFailedNotice);
        co_return;
    }

    try {
        // Only target's path is handed over, so the file must stay in place until the await below
        // has finished.
        Task<void> uploading =
            uploadFileToLumeno(lumenoUri(device.ipAddress, QStringLiteral("/upload")), target,
                               deviceTransferLimits(store.services()));
        Task<void> waiting = showGeneralWaitingDialog(
            store, std::move(uploading), "Uploading showfile. This may take a while...",
            store.services().minimumDurations.deviceTransfer);
        co_await std::move(waiting);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        logOn(&LoggingManager::general, "Failed to upload showfile to lumeno.", error);
        showErrorSnackbar(notices, kUploadFailedNotice);
        co_return;
    }

    std::error_code ignored;
    // The error_code overload does not throw: a copy that cannot be deleted still counts as a
    // successful upload.
    fs::remove(target, ignored);
    showSuccessSnackbar(notices, target.stem().string() + " successfully uploaded to " +
                                     displayedDeviceText(device.deviceName));
}

} // namespace

AsyncAction uploadDemoShowfile(LumenoDeviceModel device)
{
    return AsyncAction{"uploadDemoShowfile", [device = std::move(device)](Store &store) {
                           // Passes device by value, so the coroutine's frame holds its own copy
                           // across suspensions.
                           return uploadDemo(store, device);
                       }};
}

} // namespace tavrel
