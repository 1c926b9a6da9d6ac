#include "core/models/track_index.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace tavrel {

Json TrackIndex::toMap() const
{
    Json map = Json::object();
    map["type"] = kType;
    map["ref"] = ref.toMap();
    return map;
}

TrackIndex TrackIndex::fromMap(const Json &map)
{
    return TrackIndex{TrackRef::fromMap(json::requireObjectField(map, "ref"))};
}

TrackOrDividerViewModel TrackIndex::toViewModel(std::shared_ptr<const TrackModel> track) const
{
    return TrackOrDividerViewModel{TrackOrDividerViewModelType::track, std::move(track),
                                   std::nullopt};
}

Json TrackIndexDivider::toMap() const
{
    Json map = Json::object();
    map["type"] = kType;
    map["uid"] = uid;
    map["title"] = title;
    return map;
}

TrackIndexDivider TrackIndexDivider::fromMap(const Json &map)
{
    return TrackIndexDivider{json::readText(map, "uid", ""), json::readText(map, "title", "")};
}

TrackOrDividerViewModel TrackIndexDivider::toViewModel() const
{
    return TrackOrDividerViewModel{TrackOrDividerViewModelType::divider, nullptr, *this};
}

std::string_view TrackIndexBase::type() const
{
    return std::visit([](const auto &kind) { return kind.type(); }, entry);
}

Json TrackIndexBase::toMap() const
{
    return std::visit([](const auto &kind) { return kind.toMap(); }, entry);
}

TrackIndexBase TrackIndexBase::fromMap(const Json &map)
{
    json::requireObject(map, "a track-list entry");
    if (json::requireText(map, "type") == TrackIndex::kType)
        return TrackIndex::fromMap(map);
    return TrackIndexDivider::fromMap(map);
}

std::vector<TrackOrDividerViewModel>
TrackIndexBase::toViewModels(const OrderedMap<TrackRef, TrackModel> &tracks,
                             const std::vector<TrackIndexBase> &entries)
{
    std::vector<TrackOrDividerViewModel> rows;
    rows.reserve(entries.size());
    for (const TrackIndexBase &item : entries) {
        if (item.entry.valueless_by_exception()) {
            throw std::logic_error("TrackIndexBase.toViewModels is missing handling for an "
                                   "TrackIndexBase item of type valueless.");
        }
        if (const TrackIndex *listed = item.asTrack()) {
            auto track = tracks.ptr(listed->ref);
            // An entry whose track is gone still gets its row, so that row positions stay
            // those of the list entries that moves and removals address.
            if (!track)
                track = std::make_shared<const TrackModel>(TrackModel{listed->ref, {}, {}});
            rows.push_back(listed->toViewModel(std::move(track)));
        } else {
            rows.push_back(item.asDivider()->toViewModel());
        }
    }
    return rows;
}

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
