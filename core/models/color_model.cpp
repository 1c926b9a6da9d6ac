/*
 * Converts colours between a packed 32-bit value and a JSON object of four integers, with
 * ColorModel as the middle step in both directions. Reading checks the JSON type of each part but
 * not its range; toColor cuts the parts to size.
 */
#include "core/models/color_model.h"

#include <nlohmann/json.hpp>

namespace tavrel {

ColorModel ColorModel::fromColor(Argb color)
{
    return ColorModel{(color >> 24) & 0xff, (color >> 16) & 0xff, (color >> 8) & 0xff,
                      color & 0xff};
}

Argb ColorModel::toColor() const
{
    // The cast to unsigned comes before the mask, so out-of-range parts wrap modulo 256: 300
    // becomes 44 and -1 becomes 255.
    const auto part = [](std::int64_t v, int shift) {
        return static_cast<Argb>(static_cast<std::uint64_t>(v) & 0xff) << shift;
    };
    return part(a, 24) | part(r, 16) | part(g, 8) | part(b, 0);
}

Json ColorModel::toMap() const
{
    Json map = Json::object();
    map["a"] = a;
    map["r"] = r;
    map["g"] = g;
    map["b"] = b;
    return map;
}

ColorModel ColorModel::fromMap(const Json *map)
{
    if (!map || map->is_null())
        return ColorModel{};
    json::requireObject(*map, "a colour");
    return ColorModel{json::readInt(*map, "a", 255), json::readInt(*map, "r", 0),
                      json::readInt(*map, "g", 0), json::readInt(*map, "b", 0)};
}

Json colorToJson(Argb color)
{
    return ColorModel::fromColor(color).toMap();
}

Argb colorFromJson(const Json *map)
{
    return ColorModel::fromMap(map).toColor();
}

} // namespace tavrel
