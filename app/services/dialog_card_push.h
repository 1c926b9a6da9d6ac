#pragma once

#include "app/services/dialog_host.h"
#include "app/services/outcome_promise.h"
#include "app/services/services_log.h"

#include <QFuture>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tavrel {

// How a pushed card can be closed besides its own buttons.
enum class CardDismissal {
    // A press outside the card, or Escape, closes it with no result.
    byOutsidePress,
    // Only its own buttons close it.
    never,
};

// Pushes the card that make builds for the completion callback it is given; the future finishes
// with the card's outcome, and the card leaves the host then. Without a host nothing shows and
// the future is finished with no result.
template <class R, class Make>
QFuture<std::optional<R>> showDialogCard(DialogHost *host, Make make,
                                         CardDismissal dismissal = CardDismissal::byOutsidePress)
{
    if (!host)
        return finishedFuture<std::optional<R>>();
    auto outcome = std::make_shared<OutcomePromise<std::optional<R>>>();
    auto handle = std::make_shared<std::unique_ptr<OpenDialog>>();
    std::function<void(std::optional<R>)> onClose = [outcome, handle](std::optional<R> result) {
        runGuarded("Closing a dialog failed", [&] {
            outcome->finish(std::move(result));
            if (*handle)
                (*handle)->close();
        });
    };
    auto *card = make(std::move(onClose));
    DialogCardOptions options;
    if (dismissal == CardDismissal::byOutsidePress) {
        options.dismissible = true;
        QPointer guard(card);
        options.onDismissed = [guard] {
            if (guard)
                guard->dismiss();
        };
    }
    *handle = host->push(card, std::move(options));
    return outcome->future();
}

} // namespace tavrel
