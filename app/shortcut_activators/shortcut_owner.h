#pragma once

class QWidget;

namespace tavrel {

// A widget that takes typed text: a line edit, spin box or text edit that is not read-only, or
// an editable combo box.
bool isEditableField(const QWidget *widget);

// The owner of the shortcuts of the screen shown in the window of widget: the widget a screen's
// ShortcutArea binds its keys on (the editor's canvas area, the setup frame), when it is shown
// and enabled. Null when the screen shown has none (the file manager, the settings).
QWidget *screenShortcutOwner(const QWidget *widget);

// Gives the focus at once to that owner; false when there is none.
bool focusScreenShortcutOwner(const QWidget *widget);

// Called by a screen's ShortcutArea for the widget it binds its keys on.
void registerScreenShortcutOwner(QWidget *owner);

// For a button that takes the focus by Tab only (the app bar's, the rail's): when Qt hands it
// the focus because the widget holding it was hidden or disabled, the focus goes on to the
// screen's shortcut owner, or nowhere, so that Space or Return cannot press the button unseen.
void refuseHandedFocus(QWidget *button);

} // namespace tavrel
