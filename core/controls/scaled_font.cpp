/*
 * Returns a scaled copy of a font, in points or pixels as given.
 */
#include "core/controls/scaled_font.h"

#include <algorithm>

namespace tavrel {

QFont scaledFont(const QFont &base, double factor)
{
    QFont font = base;
    // Pixel sizes are whole: 14 at 0.86 is 12.04, cut to 12, and at least 1.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * factor)));
    return font;
}

QFont scaledFont(const QFont &base, double factor, QFont::Weight weight)
{
    QFont font = scaledFont(base, factor);
    font.setWeight(weight);
    return font;
}

} // namespace tavrel
