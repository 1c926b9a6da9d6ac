#pragma once

#include "app/services/slide_dialogs.h"

#include <QPointer>

namespace tavrel {

class DialogHost;

// The slide confirmations as cards of the window's dialog host, dismissed with no result by a
// press outside them or Escape.
class QtSlideDialogs final : public SlideDialogs
{
public:
    // nullptr: no window mounted.
    void setHost(DialogHost *host);

    QFuture<std::optional<bool>> showReorientateSlidesConfirmationDialog() override;
    QFuture<std::optional<bool>> showDeleteSlideDialog() override;

private:
    QPointer<DialogHost> m_host;
};

} // namespace tavrel
