/*
 * Opens the slide confirmations as cards on the host set by setHost() and returns their yes or no
 * as a future, without a value after a dismissal. The builders capture nothing, as these cards
 * need only onClose.
 */
#include "app/presentation/qt_slide_dialogs.h"

#include "app/presentation/slide_confirmation_dialogs.h"
#include "app/services/dialog_card_push.h"

#include <functional>
#include <memory>

namespace tavrel {

void QtSlideDialogs::setHost(DialogHost *host)
{
    m_host = host;
}

QFuture<std::optional<bool>> QtSlideDialogs::showReorientateSlidesConfirmationDialog()
{
    return showDialogCard<bool>(m_host, [](auto onClose) {
        return new ReorientateSlidesConfirmationDialog(std::move(onClose));
    });
}

QFuture<std::optional<bool>> QtSlideDialogs::showDeleteSlideDialog()
{
    return showDialogCard<bool>(
        m_host, [](auto onClose) { return new DeleteSlideDialog(std::move(onClose)); });
}

} // namespace tavrel
