#pragma once

#include <QString>

namespace tavrel {

// The resource folder of a built-in font family that comes with the program, by its folder
// under assets/fonts ("lobster"); ends with "/".
QString builtInFontResourceFolder(const char *folder);

} // namespace tavrel
