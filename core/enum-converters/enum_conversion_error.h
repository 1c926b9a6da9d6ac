#pragma once

#include <stdexcept>
#include <string>

namespace tavrel {

// A stored enumeration word, or a value, outside its list. The message names the direction, the
// enumeration and ends with the offending value.
class EnumConversionError : public std::runtime_error
{
public:
    explicit EnumConversionError(const std::string &message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

} // namespace tavrel
