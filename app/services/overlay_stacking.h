#pragma once

class QWidget;

namespace tavrel {

// Puts the window's overlay hosts on top of its other children: the dialog host, and above it
// the notice host, so a notice stays readable over a dialog's barrier.
void raiseOverlays(QWidget *window);

} // namespace tavrel
