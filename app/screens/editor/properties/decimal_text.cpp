#include "app/screens/editor/properties/decimal_text.h"

#include <charconv>
#include <cmath>

namespace tavrel {

QString shortestDecimalText(double value)
{
    // Stored values are finite; a field shows no "inf".
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // As few digits as read back to the same number; fixed, as a field shows no exponent. Adding
    // 0.0 turns -0 into 0.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value + 0.0, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace tavrel
