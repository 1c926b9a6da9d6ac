#pragma once

#include "core/enum-converters/enum_words.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

// How the presentation display is turned; both portrait values turn the slide size.
enum class SlideOrientation { landscape, portrait, portraitInverted };

// "SlideOrientation." followed by the value's name.
template <> struct EnumWords<SlideOrientation>
{
    static constexpr std::string_view kTypeName = "SlideOrientation";
    static constexpr std::array<std::string_view, 3> kValueNames = {"landscape", "portrait",
                                                                    "portraitInverted"};
};

// The stored word: the value's name.
std::string convertSlideOrientation(SlideOrientation value);
// Exact words only; any other text, and no text, raise EnumConversionError ending with the text
// ("null" for none).
SlideOrientation parseSlideOrientation(std::optional<std::string_view> text);

} // namespace tavrel
