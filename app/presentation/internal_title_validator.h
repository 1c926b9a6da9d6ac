#pragma once

#include <optional>
#include <set>
#include <string>

namespace tavrel {

// The one rule for a track's internal title: the error text, or nullopt when value is valid.
// Text placeholders drop "{", "|" and "}" before looking an internal title up, so a title
// holding any of them could never be found.
std::optional<std::string> internalTitleInputValidator(const std::optional<std::string> &value,
                                                       const std::set<std::string> &takenTitles);

} // namespace tavrel
