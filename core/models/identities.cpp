/*
 * Converts artist and track refs to and from JSON objects and bare keys. The three special artist
 * refs are function-local statics, built on first use and returned by reference. Reading an artist
 * object ends in fromJsonKey, so both forms treat an empty uid alike.
 */
#include "core/models/identities.h"

#include <nlohmann/json.hpp>

namespace tavrel {

const ActorRef &ActorRef::blank()
{
    static const ActorRef ref{""};
    return ref;
}

const ActorRef &ActorRef::cut()
{
    static const ActorRef ref{"CUT"};
    return ref;
}

const ActorRef &ActorRef::unassigned()
{
    static const ActorRef ref{"UNASSIGNED"};
    return ref;
}

Json ActorRef::toMap() const
{
    Json map = json::objectWithRoom(1);
    // The map was created empty one step earlier, which meets appendNew's condition that the key
    // is not there yet.
    json::appendNew(map, "uid", uid);
    return map;
}

ActorRef ActorRef::fromMap(const Json *map)
{
    if (!map || map->is_null())
        return blank();
    json::requireObject(*map, "an artist ref");
    return fromJsonKey(json::readText(*map, "uid", ""));
}

ActorRef ActorRef::fromJsonKey(std::optional<std::string_view> key)
{
    if (!key || key->empty())
        return blank();
    if (*key == cut().uid)
        return cut();
    if (*key == unassigned().uid)
        return unassigned();
    return ActorRef{std::string(*key)};
}

Json TrackRef::toMap() const
{
    Json map = json::objectWithRoom(1);
    json::appendNew(map, "uid", uid);
    return map;
}

TrackRef TrackRef::fromMap(const Json &map)
{
    json::requireObject(map, "a track ref");
    // Unlike an artist, a track has no fallback: a missing or null uid throws.
    return TrackRef{json::requireText(map, "uid")};
}

TrackRef TrackRef::fromJsonKey(std::string_view key)
{
    return TrackRef{std::string(key)};
}

} // namespace tavrel
