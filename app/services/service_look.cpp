/*
 * Builds the text styles through one helper that sets size and weight on the default font; sizes
 * are in pixels, so they don't vary with the screen's DPI.
 */
#include "app/services/service_look.h"

namespace tavrel::service_look {

namespace {

QFont fontOf(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

QFont smallBodyFont()
{
    return fontOf(12, QFont::Normal);
}
QFont bodyFont()
{
    return fontOf(14, QFont::Normal);
}
QFont mediumTitleFont()
{
    return fontOf(16, QFont::Medium);
}
QFont dialogTitleFont()
{
    return fontOf(20, QFont::Medium);
}

} // namespace tavrel::service_look
