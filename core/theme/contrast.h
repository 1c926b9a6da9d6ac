#pragma once

#include <QColor>

namespace tavrel::theme {

// WCAG 2.1 relative luminance of an opaque colour (its alpha is ignored).
double relativeLuminance(const QColor &color);

// A colour laid over an opaque background, by its alpha.
QColor composedOver(const QColor &color, const QColor &background);

// The WCAG contrast ratio, 1 to 21, of a colour (composed over the background when it is
// translucent) against an opaque background.
double contrastRatio(const QColor &foreground, const QColor &background);

// The AA minimums: text, large text (24 px, or 18.67 px bold) and the parts of controls the
// user must see (boundaries, states).
inline constexpr double kTextContrast = 4.5;
inline constexpr double kLargeTextContrast = 3.0;
inline constexpr double kControlContrast = 3.0;

} // namespace tavrel::theme
