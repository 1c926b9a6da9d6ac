#pragma once

#include <QIcon>

namespace tavrel {

// The icon of the program's windows, which task bars and window switchers show: the icon theme's
// icon of the menu entry's name, else the one the program carries.
QIcon programIcon();

} // namespace tavrel
