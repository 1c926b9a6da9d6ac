#include "app/screens/editor/properties/decimal_text.h"

#include <charconv>
#include <cmath>

namespace tavrel {

QString shortestDecimalText(double value)
{
    // As few digits as read back to the same number; fixed, as a field shows no exponent.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace tavrel
