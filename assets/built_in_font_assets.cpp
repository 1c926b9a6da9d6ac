#include "assets/built_in_font_assets.h"

// Defined by the fonts' resource object; naming it here links that object wherever this file is.
int qInitResources_tavrel_built_in_fonts();

namespace tavrel {

QString builtInFontResourceFolder(const char *folder)
{
    // The object registers its fonts as it loads; Qt keeps one registration of the same data.
    static const int registered = qInitResources_tavrel_built_in_fonts();
    Q_UNUSED(registered);
    return QStringLiteral(":/tavrel/built-in-fonts/") + QLatin1String(folder) + QLatin1Char('/');
}

} // namespace tavrel
