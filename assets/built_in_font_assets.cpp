#include "assets/built_in_font_assets.h"

namespace tavrel {

QString builtInFontResourceFolder(const char *folder)
{
    return QStringLiteral(":/tavrel/built-in-fonts/") + QLatin1String(folder) + QLatin1Char('/');
}

} // namespace tavrel
