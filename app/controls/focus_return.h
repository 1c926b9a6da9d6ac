#pragma once

#include "app/shortcut_activators/shortcut_owner.h"

class QWidget;

namespace tavrel {

// After a field committed on losing the focus, gives the focus back to the owner of the
// shortcuts, one turn of the event loop later: by then the click that ended the edit has placed
// the focus, and when it went to another editable field (Width to Height) or into a dialog that
// opened over the window, it stays there.
void returnFocusAfterCommit(QWidget *owner);

// Takes the focus from a field at once, as a click elsewhere would: to the dialog card or
// overlay the field is in, else to the owner of the screen's shortcuts, else nowhere.
void giveFocusBack(QWidget *field);

// A screen that has just come up starts on target, with its focus ring showing as after Tab, so
// Return and Space act at once; a dialog that holds the focus keeps it.
void focusOnArrival(QWidget *target);

} // namespace tavrel
