/*
 * Opens the help, Markdown and licenses cards and gives the caller a future that only tells when
 * the card is done. The last two go through showDialogCard, while the help card is pushed by hand
 * with its own alignment, margins and dismissal.
 */
#include "app/presentation/qt_document_dialogs.h"

#include "app/presentation/help_dialog.h"
#include "app/presentation/licenses_page.h"
#include "app/presentation/markdown_dialog.h"
#include "app/services/dialog_card_push.h"

namespace tavrel {

namespace {

// Drops the answer but not a failure: an exception in outcome skips the continuation and passes to
// the returned future.
QFuture<void> closed(QFuture<std::optional<bool>> outcome)
{
    return outcome.then([](std::optional<bool>) {});
}

} // namespace

void QtDocumentDialogs::setHost(DialogHost *host)
{
    m_host = host;
}

void QtDocumentDialogs::setOnOpenUrl(std::function<void(const QUrl &)> onOpenUrl)
{
    m_onOpenUrl = std::move(onOpenUrl);
}

QFuture<void>
QtDocumentDialogs::showHelpDialog(std::function<void(const std::string &assetPath)> openGuide)
{
    // Without a host no card is made, and the caller gets a finished future rather than one that
    // never ends.
    if (!m_host)
        return QtFuture::makeReadyFuture();
    auto outcome = std::make_shared<OutcomePromise<std::optional<bool>>>();
    // The card's close callback has to exist before push returns the open dialog, so both share
    // this holder, which is filled afterwards. Until then it is null, which the callback checks.
    auto handle = std::make_shared<std::unique_ptr<OpenDialog>>();
    auto *card = new HelpDialog(std::move(openGuide), [outcome, handle](std::optional<bool> done) {
        runGuarded("Closing the help dialog failed", [&] {
            outcome->finish(done);
            if (*handle)
                (*handle)->close();
        });
    });
    DialogCardOptions options;
    options.dismissible = true;
    options.alignment = Qt::AlignTop | Qt::AlignRight;
    options.margins = QMargins(40, 24, 40, 24);
    // The host's dismissal callback may outlive the card, so it reaches it through a guarded
    // pointer.
    QPointer guard(card);
    options.onDismissed = [guard] {
        if (guard)
            guard->dismiss();
    };
    *handle = m_host->push(card, std::move(options));
    return closed(outcome->future());
}

QFuture<void> QtDocumentDialogs::showMarkdownDialog(QString title,
                                                    std::function<QFuture<QString>()> loader)
{
    // The factory captures by reference and moves the loader out, so it has to run before this
    // call returns, and only once.
    return closed(showDialogCard<bool>(
        m_host,
        [&](auto onClose) {
            return new MarkdownDialog(title, std::move(loader), std::move(onClose));
        },
        CardDismissal::never));
}

QFuture<void> QtDocumentDialogs::showLicensesPage()
{
    // The page gets a copy of the URL handler, so a later setOnOpenUrl affects only pages opened
    // after it.
    return closed(showDialogCard<bool>(
        m_host,
        [onOpenUrl = m_onOpenUrl](auto onClose) {
            return new LicensesPage(std::move(onClose), onOpenUrl);
        },
        CardDismissal::never));
}

} // namespace tavrel
