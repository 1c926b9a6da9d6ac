/*
 * Lays the assignments of nested presets over those of a selected preset, and can reduce the
 * result to a plain cast change. Each preset is first turned into tuples that record their origin,
 * then folded in from left to right, so the origin travels with whichever value wins a track.
 */
#include "core/models/combined_assignments.h"

namespace tavrel {

namespace {

CombinedAssignments assignmentsOf(const PresetModel &preset, bool nested)
{
    CombinedAssignments map;
    map.reserve(preset.castChange.assignments.size());
    const std::string source = nested ? preset.name : std::string();
    for (const auto &entry : preset.castChange.assignments)
        map.insert(entry.key.uid, ActorTuple{*entry.value, source, nested});
    return map;
}

} // namespace

namespace detail {

CombinedAssignments nestInPreset(const CombinedAssignments &base,
                                 const CombinedAssignments &overlay)
{
    CombinedAssignments next = base;
    for (const auto &entry : overlay) {
        // An unassigned overlay entry leaves the base as it was, while cut and blank refs do
        // replace what lies beneath.
        if (!entry.value->actorRef.isUnassigned())
            next.insertPtr(entry.key, entry.value);
    }
    return next;
}

} // namespace detail

CombinedAssignments buildCombinedAssignments(const PresetModel *preset,
                                             const std::vector<PresetModel> &nestedPresets)
{
    if (!preset)
        return {};
    // Only overlays are filtered, so the selected preset's own unassigned entries stay in the
    // result.
    CombinedAssignments combined = assignmentsOf(*preset, false);
    for (const PresetModel &nested : nestedPresets)
        combined = detail::nestInPreset(combined, assignmentsOf(nested, true));
    return combined;
}

CastChangeModel toCastChange(const CombinedAssignments &assignments)
{
    CastChangeModel castChange;
    castChange.assignments.reserve(assignments.size());
    for (const auto &entry : assignments)
        castChange.assignments.insert(TrackRef{entry.key}, entry.value->actorRef);
    return castChange;
}

} // namespace tavrel
