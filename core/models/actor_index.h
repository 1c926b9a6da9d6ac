#pragma once

#include "core/enum-converters/enum_words.h"
#include "core/models/actor_model.h"
#include "core/models/identities.h"
#include "core/models/list_index.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

enum class ActorOrDividerViewModelType { actor, divider };

// "ActorOrDividerViewModelType.actor"
template <> struct EnumWords<ActorOrDividerViewModelType>
{
    static constexpr std::string_view kTypeName = "ActorOrDividerViewModelType";
    static constexpr std::array<std::string_view, 2> kValueNames = {"actor", "divider"};
};

struct ActorOrDividerViewModel;

// The artist list: what sets it apart from the track list.
struct ActorListKind
{
    using Ref = ActorRef;
    using Model = ActorModel;
    using RowType = ActorOrDividerViewModelType;
    using Row = ActorOrDividerViewModel;
    static constexpr RowType kEntryRow = RowType::actor;
    static constexpr RowType kDividerRow = RowType::divider;
    static constexpr std::string_view kEntryType = "actor";
    static constexpr std::string_view kBaseName = "ActorIndexBase";
    static constexpr std::string_view kListEntry = "an artist-list entry";

    // A missing "ref" reads as the blank ref.
    static ActorRef readRef(const Json &map);
    static ActorModel placeholder(const ActorRef &ref);
};

// An entry of the artist list that names one artist.
using ActorIndex = ListIndexEntry<ActorListKind>;
// A titled heading between groups of the artist list.
using ActorIndexDivider = ListIndexDivider<ActorListKind>;
// One entry of the artist list: an artist or a divider.
using ActorIndexBase = ListIndexBase<ActorListKind>;

// A row of the artist list view.
struct ActorOrDividerViewModel
{
    ActorOrDividerViewModelType type = ActorOrDividerViewModelType::actor;
    // Artist rows only.
    std::shared_ptr<const ActorModel> actor;
    // Divider rows only.
    std::optional<ActorIndexDivider> divider;
};

extern template struct ListIndexEntry<ActorListKind>;
extern template struct ListIndexDivider<ActorListKind>;
extern template struct ListIndexBase<ActorListKind>;

} // namespace tavrel
