#pragma once

#include <QString>

namespace tavrel {

// A number in its shortest exact decimal form, in fixed notation, a whole number with ".0"
// (1 gives "1.0", 0.25 gives "0.25").
QString shortestDecimalText(double value);

} // namespace tavrel
