#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace tavrel {

// One step applied to every edit the user makes in a field: given the text before the edit and
// the text the edit would give, returns the text to keep (the text before refuses the edit).
using InputFilter = std::function<QString(const QString &previous, const QString &edited)>;
using InputFilters = std::vector<InputFilter>;

// Keeps the digits only: neither a sign nor a decimal point can be typed.
InputFilter digitsOnlyFilter();

// Keeps digits and one decimal point; an edit that would add a second point is refused, so a
// typed "." never moves the point already there.
InputFilter oneDecimalPointFilter();

// The filters in their order.
QString applyInputFilters(const InputFilters &filters, const QString &previous,
                          const QString &edited);

} // namespace tavrel
