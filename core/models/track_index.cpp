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
    return TrackModel{ref, {}, {}};
}

template struct ListIndexEntry<TrackListKind>;
template struct ListIndexDivider<TrackListKind>;
template struct ListIndexBase<TrackListKind>;

std::string toString(TrackOrDividerViewModelType type)
{
    switch (type) {
    case TrackOrDividerViewModelType::track:
        return "TrackOrDividerViewModelType.track";
    case TrackOrDividerViewModelType::divider:
        return "TrackOrDividerViewModelType.divider";
    }
    return "TrackOrDividerViewModelType." + std::to_string(static_cast<int>(type));
}

} // namespace tavrel
