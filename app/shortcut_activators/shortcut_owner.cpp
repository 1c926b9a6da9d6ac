/*
 * Keeps track of the widgets that hold the shortcuts of a screen, and sends the focus to the one
 * shown. Owners are registered in one shared list, and a lookup picks the first that is shown and
 * enabled in the asking widget's window. Buttons marked by refuseHandedFocus() use that lookup
 * through a single application-wide watch of focus changes.
 */
#include "app/shortcut_activators/shortcut_owner.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace tavrel {

namespace {

const char *const kRefusesHandedFocus = "tavrelRefusesHandedFocus";

std::vector<QPointer<QWidget>> &owners()
{
    // An entry turns null when its widget is deleted, so a destroyed owner is skipped rather than
    // followed.
    static std::vector<QPointer<QWidget>> registered;
    return registered;
}

bool canTakeFocus(const QWidget *widget)
{
    return widget && widget->isVisible() && widget->isEnabled();
}

// The focus came to `now` because `old`, which held it, was hidden or disabled: Qt moves it on
// to the next widget in the chain, wherever that is.
void watchHandedFocus()
{
    // One connection serves every marked button. Without an application object the flag stays
    // false, so a later call can still connect.
    static bool connected = false;
    if (connected || !qApp)
        return;
    connected = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *old, QWidget *now) {
        // An old widget still shown and enabled lost the focus in the normal way, by Tab for
        // instance, and the button keeps it.
        if (!now || !now->property(kRefusesHandedFocus).toBool() || !old ||
            (old->isVisible() && old->isEnabled()))
            return;
        // Not inside Qt's own focus change; the screen that replaced the old one may take the
        // focus itself meanwhile.
        QTimer::singleShot(0, now, [button = QPointer<QWidget>(now)] {
            // The focus may have moved on since the timer was set, and then it is left where it
            // is.
            if (!button || QApplication::focusWidget() != button)
                return;
            if (!focusScreenShortcutOwner(button))
                button->clearFocus();
        });
    });
}

} // namespace

bool isEditableField(const QWidget *widget)
{
    if (!widget)
        return false;
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    // QAbstractSpinBox also covers the date and time edits.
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

void registerScreenShortcutOwner(QWidget *owner)
{
    std::vector<QPointer<QWidget>> &registered = owners();
    // Clears out deleted owners at each registration, so the list does not grow as screens come
    // and go.
    std::erase_if(registered, [](const QPointer<QWidget> &entry) { return entry.isNull(); });
    if (std::find(registered.begin(), registered.end(), owner) == registered.end())
        registered.emplace_back(owner);
}

QWidget *screenShortcutOwner(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    const QWidget *window = widget->window();
    for (const QPointer<QWidget> &owner : owners()) {
        if (owner && owner->window() == window && canTakeFocus(owner))
            return owner;
    }
    return nullptr;
}

bool focusScreenShortcutOwner(const QWidget *widget)
{
    QWidget *owner = screenShortcutOwner(widget);
    if (!owner)
        return false;
    owner->setFocus(Qt::OtherFocusReason);
    return true;
}

void refuseHandedFocus(QWidget *button)
{
    button->setProperty(kRefusesHandedFocus, true);
    watchHandedFocus();
}

} // namespace tavrel
