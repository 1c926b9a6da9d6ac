#pragma once

#include <QString>

namespace tavrel {

// Tells the user why the program cannot start: on standard error always, and in a small window
// with an "Okay" button when there is a display to show it on. Returns once it is acknowledged.
void reportStartupFailure(const QString &message);

} // namespace tavrel
