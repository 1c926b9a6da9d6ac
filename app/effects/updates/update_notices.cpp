/*
 * Shows the update notices and, for the one that offers an installation, turns its closing
 * callback into a result that a coroutine can await. The callback and the coroutine meet in a
 * small shared state: the callback stores how the notice ended and resumes whoever waits. Without
 * a notice host nothing is shown, and the offer counts as declined.
 */
#include "app/effects/updates/update_notices.h"

#include "app/services/notices.h"
#include "app/store/store.h"

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace tavrel {

namespace {

// The flag of a notice's end, handed to the coroutine that waits for it.
struct NoticeEnd
{
    // Null until the notice has closed; afterwards true for a press of its action and false for
    // any other end.
    std::optional<bool> byAction;
    std::coroutine_handle<> waiting;

    struct Awaiter
    {
        std::shared_ptr<NoticeEnd> end;
        // A notice that closed before the wait began has its flag set already, so the coroutine
        // goes on without suspending.
        bool await_ready() const noexcept { return end->byAction.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { end->waiting = handle; }
        bool await_resume() const noexcept { return *end->byAction; }
    };
};

} // namespace

void showCheckingForUpdatesSnackBar(Store &store)
{
    if (Notices *notices = store.services().notices)
        notices->show({NoticeKind::updateChecking, kCheckingForUpdatesMessage});
}

Task<bool> showUpdateReadySnackbar(Store &store)
{
    Notices *notices = store.services().notices;
    if (!notices)
        co_return false;
    auto end = std::make_shared<NoticeEnd>();
    // The button has no callback of its own; a press is learned from the byAction flag given to
    // onClosed.
    Notice notice{NoticeKind::updateReady, kUpdateReadyMessage, kUpdateReadyDuration,
                  NoticeAction{kInstallUpdateLabel, nullptr}};
    // A waiting coroutine that is destroyed drops the state; a late end then finds nobody.
    notice.onClosed = [weak = std::weak_ptr<NoticeEnd>(end)](bool byAction) {
        // The locked pointer keeps the state alive through resume, which may run the coroutine to
        // its end and release the coroutine's own references.
        if (auto state = weak.lock()) {
            // Set before resuming, because await_resume reads it. The exchange below empties the
            // handle, so a second call cannot resume the coroutine again.
            state->byAction = byAction;
            if (auto handle = std::exchange(state->waiting, {}))
                handle.resume();
        }
    };
    notices->show(std::move(notice));
    NoticeEnd::Awaiter closed{end};
    co_return co_await closed;
}

void showUpdateSuccessSnackBar(Store &store, std::function<void()> viewChanges)
{
    if (Notices *notices = store.services().notices)
        notices->show({NoticeKind::updated, kUpdatedMessage, kUpdatedDuration,
                       NoticeAction{kViewChangesLabel, std::move(viewChanges)}});
}

} // namespace tavrel
