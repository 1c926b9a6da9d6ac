/*
 * Supplies the two halves of a busy dialog with a minimum time: an awaitable single-shot timer and
 * an owner that closes its dialog once.
 */
#include "app/effects/async/waiting_dialog.h"

#include "app/services/waiting_dialogs.h"

namespace tavrel::detail {

MinimumTime::MinimumTime(Clock &clock, std::chrono::milliseconds duration)
    : m_state(std::make_unique<State>())
{
    if (duration <= std::chrono::milliseconds::zero()) {
        m_state->elapsed = true;
        return;
    }
    // The handle is taken out before resuming, since the resumed coroutine may run to its end and
    // destroy this object and its state.
    m_timer = clock.startTimer(duration, TimerMode::singleShot, [state = m_state.get()] {
        state->elapsed = true;
        if (auto waiting = std::exchange(state->waiting, {}))
            waiting.resume();
    });
}

OpenedWaitingDialog::OpenedWaitingDialog(Store &store, std::string message,
                                         std::optional<std::string> subMessage)
{
    if (WaitingDialogs *dialogs = store.services().waitingDialogs)
        m_dialog = dialogs->openGeneralWaitingDialog(std::move(message), std::move(subMessage));
}

OpenedWaitingDialog::~OpenedWaitingDialog()
{
    close();
}

void OpenedWaitingDialog::close()
{
    // Emptied first, so the destructor's later close() does nothing.
    if (m_dialog)
        std::exchange(m_dialog, nullptr)->close();
}

} // namespace tavrel::detail
