/*
 * Supplies the track-specific hooks of the shared list-index templates and instantiates those
 * templates here, to match the extern declarations in the header.
 */
#include "core/models/track_index.h"

#include "core/models/list_index_impl.h"

#include <nlohmann/json.hpp>

namespace tavrel {

TrackRef TrackListKind::readRef(const Json &map)
{
    return TrackRef::fromMap(json::requireObjectField(map, "ref"));
}

TrackModel TrackListKind::placeholder(const TrackRef &ref)
{
    // Only the ref is known here, so both titles stay empty.
    return TrackModel{ref, {}, {}};
}

template struct ListIndexEntry<TrackListKind>;
template struct ListIndexDivider<TrackListKind>;
template struct ListIndexBase<TrackListKind>;

} // namespace tavrel
