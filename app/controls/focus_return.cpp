#include "app/controls/focus_return.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

namespace tavrel {

bool isEditableField(const QWidget *widget)
{
    if (!widget)
        return false;
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return false;
}

namespace {

// A dialog card, or a menu or card in its overlay, holds the focus: the window's keys belong to
// it. The dialog host and the overlay live in other layers; they are known here by their class
// names alone.
bool isInDialog(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget->inherits("tavrel::DialogHost") || widget->inherits("tavrel::OverlayBarrier"))
            return true;
    }
    return false;
}

} // namespace

void returnFocusAfterCommit(QWidget *owner)
{
    if (!owner)
        return;
    // The owner is the timer's context: a deleted owner cancels the return.
    QTimer::singleShot(0, owner, [owner] {
        const QWidget *focus = QApplication::focusWidget();
        if (isEditableField(focus) || isInDialog(focus))
            return;
        if (owner->isVisible() && owner->isEnabled())
            owner->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace tavrel
