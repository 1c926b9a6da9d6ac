#pragma once

#include "app/presentation/setup_dialog_card.h"

namespace tavrel {

// "Delete Slide" before the selected slide is removed: "Cancel" closes it with false, "Delete"
// with true. Named "dialog.deleteSlide"; its parts ".title", ".content", ".cancel", ".delete".
class DeleteSlideDialog final : public SetupDialogCard<bool>
{
    Q_OBJECT

public:
    explicit DeleteSlideDialog(OnClose onClose, QWidget *parent = nullptr);
};

// Asked before the presentation orientation changes while slides hold elements: "Cancel"
// closes it with false, "Continue" with true. Named "dialog.reorientateSlides"; its parts
// ".title", ".content", ".buttons.negative", ".buttons.affirmative".
class ReorientateSlidesConfirmationDialog final : public SetupDialogCard<bool>
{
    Q_OBJECT

public:
    explicit ReorientateSlidesConfirmationDialog(OnClose onClose, QWidget *parent = nullptr);
};

} // namespace tavrel
