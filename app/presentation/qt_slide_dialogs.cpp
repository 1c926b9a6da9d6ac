#include "app/presentation/qt_slide_dialogs.h"

#include "app/presentation/slide_confirmation_dialogs.h"
#include "app/services/dialog_host.h"
#include "app/services/outcome_promise.h"
#include "app/services/services_log.h"

#include <functional>
#include <memory>

namespace tavrel {

namespace {

// Pushes a Card on the host; the future finishes with the card's outcome, and the card leaves
// the host then.
template <class Card> QFuture<std::optional<bool>> showConfirmation(DialogHost *host)
{
    if (!host)
        return finishedFuture<std::optional<bool>>();
    auto outcome = std::make_shared<OutcomePromise<std::optional<bool>>>();
    auto handle = std::make_shared<std::unique_ptr<OpenDialog>>();
    std::function<void(std::optional<bool>)> onClose = [outcome,
                                                        handle](std::optional<bool> result) {
        runGuarded("Closing a slide dialog failed", [&] {
            outcome->finish(result);
            if (*handle)
                (*handle)->close();
        });
    };
    auto *card = new Card(std::move(onClose));
    DialogCardOptions options;
    options.dismissible = true;
    QPointer guard(card);
    options.onDismissed = [guard] {
        if (guard)
            guard->dismiss();
    };
    *handle = host->push(card, std::move(options));
    return outcome->future();
}

} // namespace

void QtSlideDialogs::setHost(DialogHost *host)
{
    m_host = host;
}

QFuture<std::optional<bool>> QtSlideDialogs::showReorientateSlidesConfirmationDialog()
{
    return showConfirmation<ReorientateSlidesConfirmationDialog>(m_host);
}

QFuture<std::optional<bool>> QtSlideDialogs::showDeleteSlideDialog()
{
    return showConfirmation<DeleteSlideDialog>(m_host);
}

} // namespace tavrel
