#include "core/models/font_model.h"

#include <nlohmann/json.hpp>

namespace tavrel {

std::string toString(FontEncoding value)
{
    switch (value) {
    case FontEncoding::ttf:
        return "FontEncoding.ttf";
    case FontEncoding::otf:
        return "FontEncoding.otf";
    }
    return "FontEncoding." + std::to_string(static_cast<int>(value));
}

std::string convertFontEncoding(FontEncoding value)
{
    switch (value) {
    case FontEncoding::ttf:
        return "ttf";
    case FontEncoding::otf:
        return "otf";
    }
    throw EnumConversionError(
        "Unknown value when trying to convert FontEncoding into String. Unknown value is " +
        toString(value));
}

FontEncoding parseFontEncoding(std::optional<std::string_view> text)
{
    if (text == "otf")
        return FontEncoding::otf;
    if (text == "ttf")
        return FontEncoding::ttf;
    throw EnumConversionError(
        "Unknown value when trying to parse String into FontEncoding. Unknown value is " +
        (text ? std::string(*text) : std::string("null")));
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
    font.encoding = parseFontEncoding(json::optText(map, "encoding"));
    return font;
}

} // namespace tavrel
