/*
 * Runs a close request as one coroutine: ask about unsaved changes, save if wanted, shut the
 * services down behind a busy dialog, then call closeWindow. The ApplicationCloseGuard in the
 * store's services is shared by all requests and keeps a second one out while the first is
 * suspended. CloseInProgress opens that guard again on every way out except after a completed
 * shutdown.
 */
#include "app/effects/close/application_close.h"

#include "app/effects/async/waiting_dialog.h"
#include "app/effects/backup/auto_backup.h"
#include "app/effects/dialogs/service_dialogs.h"
#include "app/effects/file/showfile_actions.h"
#include "app/services/notices.h"
#include "app/store/app_state.h"
#include "app/store/store.h"
#include "core/async/future_awaiter.h"
#include "core/storage/storage.h"

#include <exception>
#include <string>
#include <utility>

namespace tavrel {

namespace {

// Lets the next close request in again unless the window is on its way out.
class CloseInProgress final
{
public:
    explicit CloseInProgress(ApplicationCloseGuard &guard) : m_guard(guard)
    {
        m_guard.running = true;
    }
    CloseInProgress(const CloseInProgress &) = delete;
    CloseInProgress &operator=(const CloseInProgress &) = delete;
    ~CloseInProgress()
    {
        // Locals of a coroutine are destroyed at co_return and on an exception alike, so each
        // early exit from closeApplication passes here.
        if (!m_closing)
            m_guard.running = false;
    }
    void closing() { m_closing = true; }

private:
    ApplicationCloseGuard &m_guard;
    bool m_closing = false;
};

QFuture<void> startHook(const std::function<QFuture<void>()> &hook)
{
    // An unset hook counts as already finished, so the caller can await the result without a
    // check.
    return hook ? hook() : QtFuture::makeReadyFuture();
}

// Both steps were started together; both are waited for, and the first error is raised.
Task<void> shutDown(Store &store)
{
    QFuture<void> closingLog = startHook(store.services().closeLogging);
    QFuture<void> stoppingDiscovery = startHook(store.services().stopDiscovery);
    std::exception_ptr error;
    try {
        co_await awaited(std::move(closingLog));
    } catch (...) {
        error = std::current_exception();
    }
    try {
        co_await awaited(std::move(stoppingDiscovery));
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
    // Raised before the backups are stopped, so a failed step leaves the periodic backups running
    // for the window that stays open.
    if (error)
        std::rethrow_exception(error);

    // No write may be cut off by the exit: no new backup starts, and the queued ones finish.
    if (AutoBackup *autoBackup = store.services().autoBackup)
        autoBackup->stopPeriodicBackups();
    if (Storage *storage = store.services().storage) {
        QFuture<void> draining = storage->whenIdle();
        co_await awaited(std::move(draining));
    }
}

Task<void> closeApplication(Store &store, std::function<void()> closeWindow)
{
    ApplicationCloseGuard &guard = *store.services().closeGuard;
    // Nothing suspends between this test and the constructor that sets the flag, so a later
    // request on the same thread finds it set.
    if (guard.running)
        co_return;
    CloseInProgress inProgress(guard);

    AutoBackup *autoBackup = store.services().autoBackup;
    if (autoBackup && autoBackup->getUnsavedChangesStatus()) {
        std::string fileName = store.state()->fileState->manifest.fileName;
        if (fileName.empty())
            fileName = "Untitled";
        Task<std::optional<ShutdownConfirmationDialogResult>> asking =
            showShutdownConfirmationDialog(store, std::move(fileName));
        const std::optional<ShutdownConfirmationDialogResult> answer = co_await std::move(asking);
        // An empty answer counts as Cancel. showAlert also gives one when there is no dialog host,
        // so with unsaved changes and no host the window stays open.
        if (!answer || *answer == ShutdownConfirmationDialogResult::cancel)
            co_return;
        if (*answer == ShutdownConfirmationDialogResult::saveChanges) {
            Task<bool> saving = saveShowfile(store);
            if (!co_await std::move(saving)) {
                showErrorSnackbar(store.services().notices,
                                  "Uh oh, an error occurred saving the file. Please try again");
                co_return;
            }
        }
    }

    Task<void> shuttingDown = shutDown(store);
    Task<void> waiting = showGeneralWaitingDialog(store, std::move(shuttingDown), "Shutting down",
                                                  store.services().minimumDurations.shuttingDown,
                                                  getShutdownWaitingMessage());
    // An error raised here skips both closing() and closeWindow, so the guard opens and the user
    // can try again.
    co_await std::move(waiting);
    inProgress.closing();
    if (closeWindow)
        closeWindow();
}

} // namespace

AsyncAction handleApplicationClose(std::function<void()> closeWindow)
{
    return AsyncAction{"handleApplicationClose",
                       [closeWindow = std::move(closeWindow)](Store &store) {
                           // closeWindow is copied into the task's own parameter, so it lasts
                           // through the waits whatever happens to the action.
                           return closeApplication(store, closeWindow);
                       }};
}

} // namespace tavrel
