#include "core/models/track_model.h"

#include <nlohmann/json.hpp>

namespace tavrel {

Json TrackModel::toMap() const
{
    Json map = Json::object();
    map["ref"] = ref.toMap();
    map["title"] = title;
    map["internalTitle"] = internalTitle;
    return map;
}

TrackModel TrackModel::fromMap(const Json &map)
{
    json::requireObject(map, "a track");
    return TrackModel{TrackRef::fromMap(json::requireObjectField(map, "ref")),
                      json::requireText(map, "title"), json::requireText(map, "internalTitle")};
}

} // namespace tavrel
