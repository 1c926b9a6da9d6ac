/*
 * Checks a title in a fixed order, missing or empty, then taken, then forbidden characters, and
 * returns the first error; titles match exactly, so "Song" and "song" differ.
 */
#include "app/presentation/internal_title_validator.h"

namespace tavrel {

std::optional<std::string> internalTitleInputValidator(const std::optional<std::string> &value,
                                                       const std::set<std::string> &takenTitles)
{
    if (!value || value->empty())
        return "Please enter an Internal Title.";
    if (takenTitles.contains(*value))
        return "The name " + *value + " is already in use.";
    if (value->find_first_of("{|}") != std::string::npos)
        return "'{' or '}' are not allowed";
    return std::nullopt;
}

} // namespace tavrel
