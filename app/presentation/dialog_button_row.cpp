/*
 * Builds the closing buttons of a dialog from a DialogButtons value. The constructor moves each
 * callback out of its own copy of that value into rowButton, which ties it to the button's click
 * and runs it through callGuarded. Nothing here closes a dialog; that is left to the callbacks.
 */
#include "app/presentation/dialog_button_row.h"

#include "app/controls/guarded_call.h"
#include "app/controls/themed_widgets.h"
#include "core/theme/theme.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tavrel {

namespace {

QPushButton *rowButton(const std::string &text, std::function<void()> callback,
                       theme::ButtonVariant variant, const QString &name, QWidget *parent)
{
    QPushButton *button =
        controls::themedButton(QString::fromStdString(text), name, variant, parent);
    // Must come before the move below: once callback has been moved into the click handler, it no
    // longer tells whether there was one.
    button->setEnabled(bool(callback));
    if (callback) {
        QObject::connect(button, &QPushButton::clicked, button, [callback = std::move(callback)] {
            controls::callGuarded("A dialog button failed", callback);
        });
    }
    return button;
}

} // namespace

DialogButtonRow::DialogButtonRow(DialogButtons buttons, const QString &objectNamePrefix,
                                 QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectNamePrefix + ".buttons");
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch takes the spare width, which pushes the buttons to the right edge.
    row->addStretch();
    if (!buttons.negativeText.empty()) {
        m_negative =
            rowButton(buttons.negativeText, std::move(buttons.onNegative),
                      theme::ButtonVariant::outlined, objectNamePrefix + ".negative", this);
        row->addWidget(m_negative);
        // The gap belongs to the negative button, so a row holding only the affirmative one
        // carries no stray spacing.
        row->addSpacing(8);
    }
    if (!buttons.affirmativeText.empty()) {
        m_affirmative =
            rowButton(buttons.affirmativeText, std::move(buttons.onAffirmative),
                      theme::ButtonVariant::raised, objectNamePrefix + ".affirmative", this);
        row->addWidget(m_affirmative);
    }
}

} // namespace tavrel
