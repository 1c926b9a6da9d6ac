/*
 * Puts the waiting cards on the dialog host and gives the caller a handle or a future to follow
 * them by. Without a host the general dialog yields a null handle, which callers must expect, and
 * the progress dialog a finished future.
 */
#include "app/services/qt_waiting_dialogs.h"

#include "app/services/dialog_host.h"
#include "app/services/outcome_promise.h"
#include "app/services/waiting_dialog_cards.h"

namespace tavrel {

QtWaitingDialogs::QtWaitingDialogs(Clock &clock, std::chrono::milliseconds progressMinimum)
    : m_clock(clock), m_progressMinimum(progressMinimum)
{}

void QtWaitingDialogs::setHost(DialogHost *host)
{
    m_host = host;
}

std::unique_ptr<OpenDialog>
QtWaitingDialogs::openGeneralWaitingDialog(std::string message,
                                           std::optional<std::string> subMessage)
{
    if (!m_host)
        return nullptr;
    return m_host->push(new GeneralWaitingDialog(message, subMessage));
}

QFuture<void> QtWaitingDialogs::showStreamProgressDialog(QFuture<void> feed,
                                                         std::string firstSubMessage)
{
    if (!m_host)
        return finishedFuture();
    auto closed = std::make_shared<OutcomePromise<void>>();
    std::shared_ptr<OpenDialog> handle;
    try {
        auto *dialog = new StreamedWaitingDialog(m_clock, m_progressMinimum, "Processing photos...",
                                                 firstSubMessage, std::move(feed));
        handle = m_host->push(dialog);
        // Started after push(), because the completion needs the handle. Its copy keeps the handle
        // alive until the card ends; the card goes first, then the returned future finishes.
        dialog->start([closed, handle] {
            handle->close();
            closed->finish();
        });
    } catch (...) {
        // An error after push() would otherwise leave the card standing.
        if (handle)
            handle->close();
        closed->fail(std::current_exception());
    }
    return closed->future();
}

} // namespace tavrel
