#pragma once

#include "core/enum-converters/enum_conversion_error.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace tavrel {

// The name of an enumeration and the names of its values, in declaration order; the values run
// from 0 without gaps. Specialised beside each enumeration:
//   template <> struct EnumWords<Axis> {
//       static constexpr std::string_view kTypeName = "Axis";
//       static constexpr std::array<std::string_view, 2> kValueNames = {"horizontal", "vertical"};
//   };
// An optional `kOutsideName` is written for a value outside the list in place of its number.
template <class E> struct EnumWords;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires
{
    EnumWords<E>::kTypeName;
    EnumWords<E>::kValueNames;
};

// Every value of the enumeration, in declaration order.
template <NamedEnum E> constexpr auto enumValues()
{
    constexpr std::size_t count = EnumWords<E>::kValueNames.size();
    std::array<E, count> values{};
    for (std::size_t i = 0; i < count; ++i)
        values[i] = static_cast<E>(i);
    return values;
}

// The value's own name; nullopt for a value outside the list.
template <NamedEnum E> constexpr std::optional<std::string_view> enumWord(E value)
{
    constexpr auto count = static_cast<long long>(EnumWords<E>::kValueNames.size());
    const auto index = static_cast<long long>(value);
    if (index < 0 || index >= count)
        return std::nullopt;
    return EnumWords<E>::kValueNames[static_cast<std::size_t>(index)];
}

// The value whose name is exactly `word`, case included; nullopt for any other text.
template <NamedEnum E> constexpr std::optional<E> enumFromWord(std::string_view word)
{
    for (E value : enumValues<E>()) {
        if (*enumWord(value) == word)
            return value;
    }
    return std::nullopt;
}

// The value's name; std::out_of_range for a value outside the list.
template <NamedEnum E> constexpr std::string_view valueName(E value)
{
    return EnumWords<E>::kValueNames.at(static_cast<std::size_t>(value));
}

// The text form for logs and messages: "ElementProperty.fontSize". A value outside the list
// shows the enumeration's outside name, or else its number.
template <NamedEnum E> std::string toString(E value)
{
    std::string text(EnumWords<E>::kTypeName);
    text += '.';
    if (const auto word = enumWord(value)) {
        text += *word;
    } else if constexpr (requires { EnumWords<E>::kOutsideName; }) {
        text += EnumWords<E>::kOutsideName;
    } else {
        text += std::to_string(static_cast<long long>(value));
    }
    return text;
}

// The errors of the stored words. `enumName` is the name the message gives the enumeration,
// which for some is not the name of the type.
inline EnumConversionError unknownEnumValueError(std::string_view enumName,
                                                 std::string_view valueText)
{
    return EnumConversionError("Unknown value when trying to convert " + std::string(enumName) +
                               " into String. Unknown value is " + std::string(valueText));
}

inline EnumConversionError unknownEnumWordError(std::string_view enumName,
                                                std::optional<std::string_view> text)
{
    return EnumConversionError("Unknown value when trying to parse String into " +
                               std::string(enumName) + ". Unknown value is " +
                               (text ? std::string(*text) : std::string("null")));
}

// The stored word of a value: its own name. A value outside the list raises
// EnumConversionError ending with the value's text form.
template <NamedEnum E> std::string convertEnum(E value, std::string_view enumName)
{
    if (const auto word = enumWord(value))
        return std::string(*word);
    throw unknownEnumValueError(enumName, toString(value));
}

// The value of a stored word, compared exactly. Any other text, or none, raises
// EnumConversionError ending with the text ("null" for none).
template <NamedEnum E> E parseEnum(std::optional<std::string_view> text, std::string_view enumName)
{
    if (text) {
        if (const auto value = enumFromWord<E>(*text))
            return *value;
    }
    throw unknownEnumWordError(enumName, text);
}

} // namespace tavrel
