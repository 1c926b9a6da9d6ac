/*
 * Opens the agreement and the change log as cards that a press outside or Escape cannot close, so
 * they end only through their own onClose. Declining the agreement can put a second card, the
 * question, on the same host.
 */
#include "app/presentation/qt_shell_dialogs.h"

#include "app/presentation/onboarding_dialog.h"
#include "app/services/dialog_card_push.h"

namespace tavrel {

void QtShellDialogs::setHost(DialogHost *host)
{
    m_host = host;
}

void QtShellDialogs::setOnOpenUrl(std::function<void(const QUrl &)> onOpenUrl)
{
    m_onOpenUrl = std::move(onOpenUrl);
}

QFuture<std::optional<bool>> QtShellDialogs::showOnboardingDialog()
{
    // The callback runs after this method has returned, so it holds its own QPointer, which turns
    // null if the host is destroyed.
    QPointer<DialogHost> host = m_host;
    // A press beside the question or Escape keeps the agreement open.
    OnboardingDialog::AskToLeave askToLeave = [host] {
        return showDialogCard<bool>(
            host, [](auto onClose) { return new DeclineAgreementDialog(std::move(onClose)); });
    };
    return showDialogCard<bool>(
        m_host,
        [askToLeave](auto onClose) { return new OnboardingDialog(std::move(onClose), askToLeave); },
        CardDismissal::never);
}

QFuture<void> QtShellDialogs::showChangelogViewer()
{
    // The link handler is copied into the card's builder, so a later setOnOpenUrl() does not reach
    // an open viewer. The continuation drops the bool to give QFuture<void>.
    return showDialogCard<bool>(
               m_host,
               [onOpenUrl = m_onOpenUrl](auto onClose) {
                   return new ChangelogViewer(onOpenUrl, std::move(onClose));
               },
               CardDismissal::never)
        .then([](std::optional<bool>) {});
}

} // namespace tavrel
