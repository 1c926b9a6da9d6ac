#pragma once

#include "core/models/identities.h"
#include "core/models/json_fields.h"
#include "core/models/ordered_map.h"
#include "core/models/track_model.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrel {

struct TrackOrDividerViewModel;

// An entry of the track list that names one track.
struct TrackIndex
{
    static constexpr std::string_view kType = "track";
    TrackRef ref;

    std::string_view type() const { return kType; }
    Json toMap() const;
    // "ref" is required.
    static TrackIndex fromMap(const Json &map);
    TrackOrDividerViewModel toViewModel(std::shared_ptr<const TrackModel> track) const;

    friend bool operator==(const TrackIndex &, const TrackIndex &) = default;
};

// A titled heading between groups of the track list.
struct TrackIndexDivider
{
    static constexpr std::string_view kType = "divider";
    std::string uid;
    std::string title;

    std::string_view type() const { return kType; }
    Json toMap() const;
    // "uid" and "title" default to "".
    static TrackIndexDivider fromMap(const Json &map);
    TrackOrDividerViewModel toViewModel() const;

    friend bool operator==(const TrackIndexDivider &, const TrackIndexDivider &) = default;
};

// One entry of the track list: a track or a divider.
struct TrackIndexBase
{
    std::variant<TrackIndex, TrackIndexDivider> entry;

    TrackIndexBase(TrackIndex track) : entry(std::move(track)) {}
    TrackIndexBase(TrackIndexDivider divider) : entry(std::move(divider)) {}

    // The kind's word: "track" or "divider".
    std::string_view type() const;
    const TrackIndex *asTrack() const { return std::get_if<TrackIndex>(&entry); }
    const TrackIndexDivider *asDivider() const { return std::get_if<TrackIndexDivider>(&entry); }

    Json toMap() const;
    // "type" is required; "track" gives a track entry and any other word a divider.
    static TrackIndexBase fromMap(const Json &map);

    // One row per entry, in list order.
    static std::vector<TrackOrDividerViewModel>
    toViewModels(const OrderedMap<TrackRef, TrackModel> &tracks,
                 const std::vector<TrackIndexBase> &entries);

    friend bool operator==(const TrackIndexBase &, const TrackIndexBase &) = default;
};

enum class TrackOrDividerViewModelType { track, divider };

// "TrackOrDividerViewModelType.track"
std::string toString(TrackOrDividerViewModelType type);

// A row of the track list view.
struct TrackOrDividerViewModel
{
    TrackOrDividerViewModelType type = TrackOrDividerViewModelType::track;
    // Track rows only.
    std::shared_ptr<const TrackModel> track;
    // Divider rows only.
    std::optional<TrackIndexDivider> divider;
};

} // namespace tavrel
