/*
 * Converts an artist to and from its JSON map; both directions spell out the same four keys, so a
 * key renamed in one must be renamed in the other.
 */
#include "core/models/actor_model.h"

#include "core/models/record_json.h"

namespace tavrel {

Json ActorModel::toMap() const
{
    Json map = json::objectWithRoom(4);
    json::appendNew(map, "ref", ref.toMap());
    json::appendNew(map, "name", name);
    json::appendNew(map, "headshotRef", headshotRef.toMap());
    // Subtitle values go into an object of their own, keyed by field uid, so that a uid cannot
    // clash with keys such as "name".
    Json values = json::objectWithRoom(subtitleValues.size());
    for (const auto &entry : subtitleValues)
        json::appendNew(values, entry.key, *entry.value);
    json::appendNew(map, "subtitleValues", std::move(values));
    return map;
}

ActorModel ActorModel::fromMap(const Json &map)
{
    json::requireObject(map, "an artist");
    ActorModel actor;
    actor.ref = ActorRef::fromMap(json::optObject(map, "ref"));
    actor.name = json::readText(map, "name", "");
    actor.headshotRef = ImageRef::fromMap(json::optObject(map, "headshotRef"));
    if (const Json *values = json::optObject(map, "subtitleValues")) {
        actor.subtitleValues.reserve(values->size());
        for (const auto &[fieldUid, value] : values->items()) {
            // The field uid is put into the label given to textValue, to tell which of the values
            // is meant.
            actor.subtitleValues.insert(
                fieldUid, json::textValue(value, "subtitle value \"" + fieldUid + "\""));
        }
    }
    return actor;
}

} // namespace tavrel
