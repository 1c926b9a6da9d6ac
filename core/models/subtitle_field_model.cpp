/*
 * Writes a subtitle field as a two-key JSON object, as JSON text or as a readable line, and
 * rebuilds it from a map that is checked to be an object before its keys are read.
 */
#include "core/models/subtitle_field_model.h"

#include <nlohmann/json.hpp>

namespace tavrel {

Json SubtitleFieldModel::toMap() const
{
    Json map = json::objectWithRoom(2);
    json::appendNew(map, "uid", uid);
    json::appendNew(map, "fieldName", fieldName);
    return map;
}

std::string SubtitleFieldModel::toJson() const
{
    return json::dump(toMap());
}

SubtitleFieldModel SubtitleFieldModel::fromMap(const Json &map)
{
    json::requireObject(map, "a subtitle field");
    return SubtitleFieldModel{json::readText(map, "uid", ""), json::readText(map, "fieldName", "")};
}

std::string SubtitleFieldModel::toString() const
{
    return "SubtitleFieldModel(uid: " + uid + ", fieldName: " + fieldName + ")";
}

} // namespace tavrel
