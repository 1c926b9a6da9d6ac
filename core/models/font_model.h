#pragma once

#include "core/enum-converters/enum_conversion_error.h"
#include "core/enum-converters/enum_words.h"
#include "core/models/json_fields.h"
#include "core/models/media_refs.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

enum class FontEncoding { ttf, otf };

// "FontEncoding.ttf"
template <> struct EnumWords<FontEncoding>
{
    static constexpr std::string_view kTypeName = "FontEncoding";
    static constexpr std::array<std::string_view, 2> kValueNames = {"ttf", "otf"};
};
// "ttf" or "otf".
std::string convertFontEncoding(FontEncoding value);
// None is refused like any unknown word, its text being "null".
FontEncoding parseFontEncoding(std::optional<std::string_view> text);

// A custom font of the show.
struct FontModel
{
    std::string uid;
    // The family the font registers and by which text elements name it.
    std::string familyName;
    FontRef ref;
    FontEncoding encoding = FontEncoding::ttf;

    Json toMap() const;
    // "encoding" is required; the other keys default to "" and the empty font ref.
    static FontModel fromMap(const Json &map);

    friend bool operator==(const FontModel &, const FontModel &) = default;
};

} // namespace tavrel
