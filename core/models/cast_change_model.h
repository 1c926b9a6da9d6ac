#pragma once

#include "core/models/identities.h"
#include "core/models/json_fields.h"
#include "core/models/ordered_map.h"

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavrel {

// Which artist covers which track at a performance. A track without an entry is not covered.
// An entry may hold the cut ref (nobody performs the track), the unassigned ref (says nothing:
// skipped when cast changes are combined) or the blank ref (no artist, replaces what lies
// beneath like any artist). Every operation returns a new cast change.
struct CastChangeModel
{
    OrderedMap<TrackRef, ActorRef> assignments;

    static const CastChangeModel &empty();

    // No object (nullptr or null) gives the empty cast change; otherwise "assignments" must be an
    // object of track uid to artist uid, a null artist reading as the blank ref.
    static CastChangeModel fromMap(const Json *map);
    // {"assignments": {track uid: artist uid, ...}} in map order.
    Json toMap() const;

    std::optional<ActorRef> actorAt(const TrackRef &track) const;
    // An entry for the unassigned ref counts.
    bool hasAssignment(const TrackRef &track) const;
    bool isCut(const TrackRef &track) const;

    // An existing entry keeps its position, a new one is appended.
    CastChangeModel withUpdatedAssignment(const TrackRef &track, const ActorRef &actor) const;
    CastChangeModel withRemovedAssignment(const TrackRef &track) const;
    // Without every entry whose artist is actor.
    CastChangeModel withPrunedActor(const ActorRef &actor) const;

    // The other's entries laid over this one's, except those that say "UNASSIGNED".
    CastChangeModel combinedWithOther(const CastChangeModel &other) const;
    // Folded from the left: the last cast change of the list wins.
    CastChangeModel combinedWithOthers(const std::vector<CastChangeModel> &others) const;

    // A new map built from transform(track, actor), which returns one pair per entry.
    template <class Transform> auto map(Transform &&transform) const
    {
        using Pair = std::invoke_result_t<Transform &, const TrackRef &, const ActorRef &>;
        using Key = std::remove_cvref_t<typename Pair::first_type>;
        using Value = std::remove_cvref_t<typename Pair::second_type>;
        OrderedMap<Key, Value> result;
        result.reserve(assignments.size());
        for (const auto &entry : assignments) {
            auto [key, value] = transform(entry.key, *entry.value);
            result.insert(std::move(key), std::move(value));
        }
        return result;
    }

    friend bool operator==(const CastChangeModel &, const CastChangeModel &) = default;
};

} // namespace tavrel
