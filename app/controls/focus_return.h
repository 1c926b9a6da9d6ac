#pragma once

class QWidget;

namespace tavrel {

// A widget that takes typed text: a line edit, spin box or text edit that is not read-only, or
// an editable combo box.
bool isEditableField(const QWidget *widget);

// After a field committed on losing the focus, gives the focus back to the owner of the
// shortcuts, one turn of the event loop later: by then the click that ended the edit has placed
// the focus, and when it went to another editable field (Width to Height) or into a dialog that
// opened over the window, it stays there.
void returnFocusAfterCommit(QWidget *owner);

} // namespace tavrel
