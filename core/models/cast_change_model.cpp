/*
 * Handles a set of track-to-actor assignments as a value: the functions that change it work on a
 * copy and return that, leaving the original as it was. In JSON it is an "assignments" object from
 * track uid to actor uid. Several cast changes can be laid over one another, with unassigned
 * entries letting the lower one show through.
 */
#include "core/models/cast_change_model.h"

#include "core/models/record_json.h"

namespace tavrel {

const CastChangeModel &CastChangeModel::empty()
{
    static const CastChangeModel castChange;
    return castChange;
}

CastChangeModel CastChangeModel::fromMap(const Json *map)
{
    // A null pointer and a JSON null both mean no cast change; any other value goes through the
    // checks below.
    if (!map || map->is_null())
        return empty();
    json::requireObject(*map, "a cast change");
    const Json &members = json::requireObjectField(*map, "assignments");
    CastChangeModel castChange;
    castChange.assignments.reserve(members.size());
    for (const auto &[trackUid, actorUid] : members.items()) {
        // A JSON null becomes the blank ref but is still inserted, so the track has an entry,
        // unlike one whose key is absent.
        const ActorRef actor =
            actorUid.is_null() ? ActorRef::blank()
                               : ActorRef::fromJsonKey(
                                     json::textValue(actorUid, "assignment \"" + trackUid + "\""));
        castChange.assignments.insert(TrackRef::fromJsonKey(trackUid), actor);
    }
    return castChange;
}

Json CastChangeModel::toMap() const
{
    Json members = Json::object();
    members.get_ref<Json::object_t &>().reserve(assignments.size());
    for (const auto &entry : assignments)
        json::appendNew(members, entry.key.uid, entry.value->uid);
    Json map = Json::object();
    map["assignments"] = std::move(members);
    return map;
}

std::optional<ActorRef> CastChangeModel::actorAt(const TrackRef &track) const
{
    // nullopt means that the track has no entry at all; an entry with an unassigned ref is
    // returned as that ref.
    if (const ActorRef *actor = assignments.find(track))
        return *actor;
    return std::nullopt;
}

bool CastChangeModel::hasAssignment(const TrackRef &track) const
{
    return assignments.contains(track);
}

bool CastChangeModel::isCut(const TrackRef &track) const
{
    // A track without an entry gives a null pointer here and does not count as cut.
    const ActorRef *actor = assignments.find(track);
    return actor && actor->isCut();
}

CastChangeModel CastChangeModel::withUpdatedAssignment(const TrackRef &track,
                                                       const ActorRef &actor) const
{
    CastChangeModel next = *this;
    next.assignments.insert(track, actor);
    return next;
}

CastChangeModel CastChangeModel::withRemovedAssignment(const TrackRef &track) const
{
    CastChangeModel next = *this;
    next.assignments.erase(track);
    return next;
}

// Rebuilds the assignments without the actor's entries, so those tracks end up with no entry
// rather than a blank one.
CastChangeModel CastChangeModel::withPrunedActor(const ActorRef &actor) const
{
    CastChangeModel next;
    next.assignments.reserve(assignments.size());
    for (const auto &entry : assignments) {
        if (!(*entry.value == actor))
            next.assignments.insertPtr(entry.key, entry.value);
    }
    return next;
}

CastChangeModel CastChangeModel::combinedWithOther(const CastChangeModel &other) const
{
    CastChangeModel next = *this;
    for (const auto &entry : other.assignments) {
        // If a track has actor x here and is unassigned in other, it keeps x; an unassigned entry
        // cannot clear an assignment.
        if (!entry.value->isUnassigned())
            next.assignments.insertPtr(entry.key, entry.value);
    }
    return next;
}

CastChangeModel
CastChangeModel::combinedWithOthers(const std::vector<CastChangeModel> &others) const
{
    CastChangeModel next = *this;
    // Each result is the base for the next step, so the order of the list matters. An empty list
    // gives a plain copy.
    for (const CastChangeModel &other : others)
        next = next.combinedWithOther(other);
    return next;
}

} // namespace tavrel
