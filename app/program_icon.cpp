/*
 * Asks the icon theme first and falls back to an SVG resource.
 */
#include "app/program_icon.h"

#include <QString>

namespace tavrel {

QIcon programIcon()
{
    return QIcon::fromTheme(QStringLiteral("tavrel-orvant"),
                            QIcon(QStringLiteral(":/tavrel/icons/tavrel-orvant.svg")));
}

} // namespace tavrel
