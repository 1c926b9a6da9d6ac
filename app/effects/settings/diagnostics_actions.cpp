/*
 * A coroutine asks for a target path, hands it to the export service and awaits the result under a
 * waiting dialog. It ends quietly when the file panels or the export function are absent, or when
 * no path is chosen.
 */
#include "app/effects/settings/diagnostics_actions.h"

#include "app/effects/async/waiting_dialog.h"
#include "app/services/file_panels.h"
#include "app/services/notices.h"
#include "core/async/future_awaiter.h"
#include "core/logging/log_fallback.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace tavrel {

namespace {

Task<void> saveLogs(Store &store)
{
    const AppStoreServices &services = store.services();
    if (!services.filePanels || !services.exportLogs)
        co_return;
    QFuture<std::optional<std::string>> choosing =
        services.filePanels->showSaveFileDialog({kZipArchiveType}, "tavrel_orvant_logs.zip");
    const std::optional<std::string> chosen = co_await awaited(std::move(choosing));
    if (!chosen)
        co_return;
    QFuture<std::filesystem::path> exporting = services.exportLogs(std::filesystem::path(*chosen));
    Task<std::filesystem::path> waiting = showGeneralWaitingDialog(
        store, std::move(exporting), "Saving log files", services.minimumDurations.savingLogs);
    // Holds the exception beyond the catch block, so that both the log entry and the notice below
    // can describe the same failure.
    std::exception_ptr failure;
    try {
        co_await std::move(waiting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logSevere("Saving the diagnostic logs failed.", failure);
        showErrorSnackbar(services.notices,
                          "The log files could not be saved. " + describeException(failure));
        co_return;
    }
    // Notices are optional: without that service the archive is still written and only the message
    // is left out.
    if (services.notices)
        services.notices->show({NoticeKind::success, "Log files saved"});
}

} // namespace

AsyncAction saveDiagnosticLogs()
{
    return AsyncAction{"saveDiagnosticLogs", saveLogs};
}

} // namespace tavrel
