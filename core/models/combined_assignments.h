#pragma once

#include "core/models/cast_change_model.h"
#include "core/models/identities.h"
#include "core/models/ordered_map.h"
#include "core/models/preset_model.h"

#include <string>
#include <vector>

namespace tavrel {

// One track's assignment in a combination of presets, and where it comes from.
struct ActorTuple
{
    // An artist, or the cut, unassigned or blank ref.
    ActorRef actorRef;
    // The nested preset the value comes from; empty for the selected preset's own entries.
    std::string sourcePresetName;
    bool fromNestedPreset = false;

    friend bool operator==(const ActorTuple &, const ActorTuple &) = default;
};

// By track uid, in the order of the cast changes they come from; a track without an entry is
// unassigned.
using CombinedAssignments = OrderedMap<std::string, ActorTuple>;

// The preset's assignments overlaid, in order, by those of the nested presets; a later preset wins
// for every track it assigns, except where it says "UNASSIGNED". No preset gives the empty map.
// This is the one place the combination is made: the assignment editor shows it and the slides
// draw it (toCastChange).
CombinedAssignments buildCombinedAssignments(const PresetModel *preset,
                                             const std::vector<PresetModel> &nestedPresets);

// The combination as a cast change, entries in the same order.
CastChangeModel toCastChange(const CombinedAssignments &assignments);

namespace detail {
// A copy of base with overlay's entries laid over it, its "UNASSIGNED" entries skipped. A track
// already in base keeps its position.
CombinedAssignments nestInPreset(const CombinedAssignments &base,
                                 const CombinedAssignments &overlay);
} // namespace detail

} // namespace tavrel
