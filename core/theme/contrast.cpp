/*
 * Measures how readable one colour is on another: the foreground is first flattened onto the
 * background, then both are reduced to a luminance and compared.
 */
#include "core/theme/contrast.h"

#include <algorithm>
#include <cmath>

namespace tavrel::theme {

namespace {

// Undoes the sRGB curve for a channel from 0 to 1: 0.5 becomes about 0.214.
double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

QColor composedOver(const QColor &color, const QColor &background)
{
    const double alpha = color.alphaF();
    auto mix = [alpha](double over, double under) { return over * alpha + under * (1.0 - alpha); };
    return QColor::fromRgbF(float(mix(color.redF(), background.redF())),
                            float(mix(color.greenF(), background.greenF())),
                            float(mix(color.blueF(), background.blueF())));
}

double contrastRatio(const QColor &foreground, const QColor &background)
{
    const double a = relativeLuminance(composedOver(foreground, background));
    const double b = relativeLuminance(background);
    // Taking the lighter one on top makes the order irrelevant: white and black give 1.05 / 0.05 =
    // 21, equal colours 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace tavrel::theme
