#pragma once

#include <QFont>

namespace tavrel {

// The font at a factor of its size, in the unit it was given in: the theme gives pixel sizes,
// whose point size reads as -1 (scaling that would ask Qt for a negative size).
QFont scaledFont(const QFont &base, double factor, QFont::Weight weight);
QFont scaledFont(const QFont &base, double factor);

} // namespace tavrel
