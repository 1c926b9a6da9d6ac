/*
 * Converts a track to a three-key JSON object and back, with the ref nested as an object of its
 * own that TrackRef writes and reads itself.
 */
#include "core/models/track_model.h"

#include <nlohmann/json.hpp>

namespace tavrel {

Json TrackModel::toMap() const
{
    Json map = json::objectWithRoom(3);
    json::appendNew(map, "ref", ref.toMap());
    json::appendNew(map, "title", title);
    json::appendNew(map, "internalTitle", internalTitle);
    return map;
}

TrackModel TrackModel::fromMap(const Json &map)
{
    json::requireObject(map, "a track");
    return TrackModel{TrackRef::fromMap(json::requireObjectField(map, "ref")),
                      json::requireText(map, "title"), json::requireText(map, "internalTitle")};
}

} // namespace tavrel
