/*
 * Lets Return and Enter click the focused button of an area, with the result telling the caller
 * whether the key is used up.
 */
#include "app/shortcut_activators/return_key.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace tavrel {

bool pressFocusedButtonOnReturn(QWidget *area, QKeyEvent *event, CheckableButtons checkable)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    QWidget *focus = QApplication::focusWidget();
    auto *focused = checkable == CheckableButtons::press ? qobject_cast<QAbstractButton *>(focus)
                                                         : qobject_cast<QPushButton *>(focus);
    if (!focused || !area->isAncestorOf(focused))
        return false;
    // A disabled button, an auto-repeat and, under skip, a checkable push button still use up the
    // key without a click, so holding Return down does not click again and again.
    event->accept();
    const bool pressable = checkable == CheckableButtons::press || !focused->isCheckable();
    if (!event->isAutoRepeat() && focused->isEnabled() && pressable)
        focused->click();
    return true;
}

} // namespace tavrel
