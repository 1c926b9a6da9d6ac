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
    try {
        co_await std::move(waiting);
    } catch (...) {
        logSevere("Saving the diagnostic logs failed.", std::current_exception());
        co_return;
    }
    if (services.notices)
        services.notices->show({NoticeKind::success, "Log files saved"});
}

} // namespace

AsyncAction saveDiagnosticLogs()
{
    return AsyncAction{"saveDiagnosticLogs", saveLogs};
}

} // namespace tavrel
