#pragma once

#include <QString>

class QWidget;

namespace tavrel {

class SingleInstance;

// Brings the window to the user: restored when minimised, raised and activated, with the
// desktop's activation token of the process that asked for it where there is one.
void bringWindowForward(QWidget &window, const QString &activationToken);

// Every show file a later process hands over brings the window forward, so the question it
// raises is seen. For the life of the window.
void bringForwardOnHandOver(SingleInstance &instance, QWidget &window);

} // namespace tavrel
