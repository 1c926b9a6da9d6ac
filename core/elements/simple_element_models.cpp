/*
 * Writes and reads the JSON of shape, image, headshot and blank contents. Each toMap puts an
 * elementType word first, but no fromMap here checks it, so the caller must pick the kind before
 * reading. A blank has nothing to read and so only a toMap.
 */
#include "core/elements/simple_element_models.h"

#include "core/elements/element_json.h"
#include "core/enum-converters/enum_converters.h"

#include <nlohmann/json.hpp>

namespace tavrel {

using element_json::put;

Json ShapeElementModel::toMap() const
{
    Json map = element_json::newObject(5);
    put(map, "elementType", "shape");
    put(map, "type", convertShapeElementType(type));
    put(map, "fill", colorToJson(fill));
    put(map, "lineColor", colorToJson(lineColor));
    put(map, "lineWeight", json::real(lineWeight, "lineWeight"));
    return map;
}

ShapeElementModel ShapeElementModel::fromMap(const Json &map)
{
    ShapeElementModel content;
    // The type has no fallback, unlike lineWeight below, which becomes 1.0 when missing.
    content.type = parseShapeElementType(json::requireText(map, "type"));
    // This overwrites the member's initial black, so colorFromJson alone decides what a missing
    // colour becomes.
    content.fill = colorFromJson(json::optObject(map, "fill"));
    content.lineColor = colorFromJson(json::optObject(map, "lineColor"));
    content.lineWeight = json::readReal(map, "lineWeight", 1.0);
    return content;
}

Json ImageElementModel::toMap() const
{
    Json map = element_json::newObject(2);
    put(map, "elementType", "image");
    put(map, "ref", ref.toMap());
    return map;
}

ImageElementModel ImageElementModel::fromMap(const Json &map)
{
    return ImageElementModel{ImageRef::fromMap(json::optObject(map, "ref"))};
}

Json HeadshotElementModel::toMap() const
{
    Json map = element_json::newObject(2);
    put(map, "elementType", "headshot");
    put(map, "trackRef", trackRef.toMap());
    return map;
}

HeadshotElementModel HeadshotElementModel::fromMap(const Json &map)
{
    // The track is required here, whereas an image's ref is read as optional.
    return HeadshotElementModel{element_json::requireTrackRef(map, "trackRef")};
}

Json BlankElementModel::toMap() const
{
    Json map = element_json::newObject(1);
    put(map, "elementType", "blank");
    return map;
}

} // namespace tavrel
