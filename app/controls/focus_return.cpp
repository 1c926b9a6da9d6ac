#include "app/controls/focus_return.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace tavrel {

namespace {

// A dialog card, or a menu or card in its overlay, holds the focus: the window's keys belong to
// it. The dialog host and the overlay live in other layers; they are known here by their class
// names alone.
// The card of the dialog host, or the overlay, that widget lies in; null when none.
QWidget *dialogOf(QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        QWidget *parent = widget->parentWidget();
        if (widget->inherits("tavrel::OverlayBarrier") || widget->inherits("tavrel::DialogHost") ||
            (parent && parent->inherits("tavrel::DialogHost")))
            return widget;
    }
    return nullptr;
}

bool isInDialog(const QWidget *widget)
{
    return dialogOf(const_cast<QWidget *>(widget)) != nullptr;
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

void giveFocusBack(QWidget *field)
{
    if (!field)
        return;
    if (QWidget *dialog = dialogOf(field))
        dialog->setFocus(Qt::OtherFocusReason);
    else if (!focusScreenShortcutOwner(field))
        field->clearFocus();
}

void focusOnArrival(QWidget *target)
{
    if (!target)
        return;
    if (QWidget *focused = QApplication::focusWidget();
        focused && focused->window() == target->window() && isInDialog(focused))
        return;
    target->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    target->setFocus(Qt::OtherFocusReason);
}

} // namespace tavrel
