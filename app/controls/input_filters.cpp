/*
 * Builds the functions that clean a field's text after an edit and runs them in sequence. They
 * keep no state and look at the whole edited text, so pasted text is treated like typed text.
 */
#include "app/controls/input_filters.h"

namespace tavrel {

namespace {

// ASCII digits only: QChar::isDigit also takes the digits of other scripts, which no number
// parser of the program reads.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

InputFilter digitsOnlyFilter()
{
    return [](const QString &, const QString &edited) {
        QString kept;
        kept.reserve(edited.size());
        for (const QChar c : edited) {
            if (isAsciiDigit(c))
                kept.append(c);
        }
        return kept;
    };
}

// Other characters are dropped, so "-3a.5" becomes "3.5", but "1.5.2" has two points and gives
// back the previous text whole.
InputFilter oneDecimalPointFilter()
{
    return [](const QString &previous, const QString &edited) {
        QString kept;
        kept.reserve(edited.size());
        int points = 0;
        for (const QChar c : edited) {
            if (c == QLatin1Char('.'))
                ++points;
            if (isAsciiDigit(c) || c == QLatin1Char('.'))
                kept.append(c);
        }
        return points > 1 ? previous : kept;
    };
}

QString applyInputFilters(const InputFilters &filters, const QString &previous,
                          const QString &edited)
{
    // Each filter gets the result of the one before it, but the same previous text; with no
    // filters the edit passes unchanged.
    QString text = edited;
    for (const InputFilter &filter : filters)
        text = filter(previous, text);
    return text;
}

} // namespace tavrel
