/*
 * Converts a font record to and from JSON, storing the encoding as a word through the enum helpers
 * it shares with other types.
 */
#include "core/models/font_model.h"

#include <nlohmann/json.hpp>

namespace tavrel {

std::string convertFontEncoding(FontEncoding value)
{
    return convertEnum(value, "FontEncoding");
}

FontEncoding parseFontEncoding(std::optional<std::string_view> text)
{
    return parseEnum<FontEncoding>(text, "FontEncoding");
}

Json FontModel::toMap() const
{
    Json map = Json::object();
    map["uid"] = uid;
    map["familyName"] = familyName;
    map["ref"] = ref.toMap();
    map["encoding"] = convertFontEncoding(encoding);
    return map;
}

FontModel FontModel::fromMap(const Json &map)
{
    json::requireObject(map, "a font");
    FontModel font;
    font.uid = json::readText(map, "uid", "");
    font.familyName = json::readText(map, "familyName", "");
    font.ref = FontRef::fromMap(json::optObject(map, "ref"));
    // A missing or null encoding arrives as none and is refused by the parser, so it has no
    // fallback; a value that is not text already fails in optText.
    font.encoding = parseFontEncoding(json::optText(map, "encoding"));
    return font;
}

} // namespace tavrel
