/*
 * Builds two yes/no cards on top of SetupDialogCard<bool>. Their buttons call finish() with an
 * explicit false or true, while dismiss() reports nullopt, so the owner can tell a click on
 * "Cancel" from a card that was dismissed. The first outcome closes the card and later ones are
 * ignored by the base class. One card takes its width from the alert layout, the other has its own
 * column and a set size.
 */
#include "app/presentation/slide_confirmation_dialogs.h"

#include "app/presentation/dialog_button_row.h"
#include "core/theme/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrel {

DeleteSlideDialog::DeleteSlideDialog(OnClose onClose, QWidget *parent)
    : SetupDialogCard(std::move(onClose), parent)
{
    const QString prefix = "dialog.deleteSlide";
    setObjectName(prefix);
    QLabel *text = setup_dialog::smallBody("Are you sure?", prefix + ".content", this);
    // The style is changed before layOutAlert(), because that call reads the text's size hint to
    // choose the card's width.
    theme::setTextStyle(text, theme::TextStyle::bodyMedium);
    QPushButton *cancelButton = setup_dialog::textButton("Cancel", prefix + ".cancel", this);
    QPushButton *remove = setup_dialog::textButton("Delete", prefix + ".delete", this);
    setup_dialog::layOutAlert(this, "Delete Slide", text, {cancelButton, remove}, prefix);
    connect(cancelButton, &QPushButton::clicked, this, [this] { finish(false); });
    connect(remove, &QPushButton::clicked, this, [this] { finish(true); });
}

ReorientateSlidesConfirmationDialog::ReorientateSlidesConfirmationDialog(OnClose onClose,
                                                                         QWidget *parent)
    : SetupDialogCard(std::move(onClose), parent)
{
    const QString prefix = "dialog.reorientateSlides";
    setObjectName(prefix);
    // From here on sizeHint() and heightForWidth() answer with this maximum, so the card asks for
    // 488 by 275 however little its text needs.
    fillMaximumSize(QSize(488, 275));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    column->addWidget(setup_dialog::headline("Update Presentation Size", prefix + ".title", this),
                      0, Qt::AlignLeft);
    QLabel *text = setup_dialog::smallBody(
        "If you continue, any elements outside the bounds of the new size will be moved to "
        "inside the new size boundaries.\nAre you sure you want to continue?",
        prefix + ".content", this);
    theme::setTextStyle(text, theme::TextStyle::bodyLarge);
    text->setAlignment(Qt::AlignCenter);
    // The stretch factor hands the text the height left between title and buttons, and the centre
    // alignment places it in the middle of that space.
    column->addWidget(text, 1);
    DialogButtons buttons;
    buttons.negativeText = "Cancel";
    buttons.affirmativeText = "Continue";
    buttons.onNegative = [this] { finish(false); };
    buttons.onAffirmative = [this] { finish(true); };
    column->addWidget(new DialogButtonRow(std::move(buttons), prefix + ".buttons", this));
}

} // namespace tavrel
