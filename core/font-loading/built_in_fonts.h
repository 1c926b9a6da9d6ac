#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tavrel {

// The families a text can be set in without the show bringing its own font, in the order the
// font dropdown offers them: 30 families, then "Arial".
const QStringList &builtInFontFamilies();

// Registers the faces of every built-in family with Qt's font database, from Debian's font
// packages or the program's resources, once per process: text is never left to fontconfig's
// substitutes, so a machine without these fonts installed draws them the same. Liberation Sans,
// which draws "Arial", is also the renderer's fallback.
// Any thread may call it; each family is registered once, by the first caller that needs it,
// and concurrent callers wait for that family only. A file that cannot be registered is logged
// and its family is left out.
void registerBuiltInFonts();

// The family Qt knows a built-in name by (the name itself; "Arial" is drawn in Liberation Sans,
// which has its metrics), registering that family and the fallback first, not the others. Case is
// ignored, as Qt ignores it. nullopt for a name that is not built in or whose faces could not be
// registered.
std::optional<QString> builtInFaceFamily(const QString &name);

} // namespace tavrel
