#pragma once

#include "core/enum-converters/enum_words.h"
#include "core/models/identities.h"
#include "core/models/list_index.h"
#include "core/models/track_model.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

enum class TrackOrDividerViewModelType { track, divider };

// "TrackOrDividerViewModelType.track"
template <> struct EnumWords<TrackOrDividerViewModelType>
{
    static constexpr std::string_view kTypeName = "TrackOrDividerViewModelType";
    static constexpr std::array<std::string_view, 2> kValueNames = {"track", "divider"};
};

struct TrackOrDividerViewModel;

// The track list: what sets it apart from the artist list.
struct TrackListKind
{
    using Ref = TrackRef;
    using Model = TrackModel;
    using RowType = TrackOrDividerViewModelType;
    using Row = TrackOrDividerViewModel;
    static constexpr RowType kEntryRow = RowType::track;
    static constexpr RowType kDividerRow = RowType::divider;
    static constexpr std::string_view kEntryType = "track";
    static constexpr std::string_view kBaseName = "TrackIndexBase";
    static constexpr std::string_view kListEntry = "a track-list entry";

    // "ref" is required.
    static TrackRef readRef(const Json &map);
    static TrackModel placeholder(const TrackRef &ref);
};

// An entry of the track list that names one track.
using TrackIndex = ListIndexEntry<TrackListKind>;
// A titled heading between groups of the track list.
using TrackIndexDivider = ListIndexDivider<TrackListKind>;
// One entry of the track list: a track or a divider.
using TrackIndexBase = ListIndexBase<TrackListKind>;

// A row of the track list view.
struct TrackOrDividerViewModel
{
    TrackOrDividerViewModelType type = TrackOrDividerViewModelType::track;
    // Track rows only.
    std::shared_ptr<const TrackModel> track;
    // Divider rows only.
    std::optional<TrackIndexDivider> divider;
};

extern template struct ListIndexEntry<TrackListKind>;
extern template struct ListIndexDivider<TrackListKind>;
extern template struct ListIndexBase<TrackListKind>;

} // namespace tavrel
