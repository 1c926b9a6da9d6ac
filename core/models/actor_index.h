#pragma once

#include "core/models/actor_model.h"
#include "core/models/identities.h"
#include "core/models/json_fields.h"
#include "core/models/ordered_map.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrel {

struct ActorOrDividerViewModel;

// An entry of the artist list that names one artist.
struct ActorIndex
{
    static constexpr std::string_view kType = "actor";
    ActorRef ref;

    std::string_view type() const { return kType; }
    Json toMap() const;
    // A missing "ref" reads as the blank ref.
    static ActorIndex fromMap(const Json &map);
    ActorOrDividerViewModel toViewModel(std::shared_ptr<const ActorModel> actor) const;

    friend bool operator==(const ActorIndex &, const ActorIndex &) = default;
};

// A titled heading between groups of the artist list.
struct ActorIndexDivider
{
    static constexpr std::string_view kType = "divider";
    std::string uid;
    std::string title;

    std::string_view type() const { return kType; }
    Json toMap() const;
    // "uid" and "title" default to "".
    static ActorIndexDivider fromMap(const Json &map);
    ActorOrDividerViewModel toViewModel() const;

    friend bool operator==(const ActorIndexDivider &, const ActorIndexDivider &) = default;
};

// One entry of the artist list: an artist or a divider.
struct ActorIndexBase
{
    std::variant<ActorIndex, ActorIndexDivider> entry;

    ActorIndexBase(ActorIndex actor) : entry(std::move(actor)) {}
    ActorIndexBase(ActorIndexDivider divider) : entry(std::move(divider)) {}

    // The kind's word: "actor" or "divider".
    std::string_view type() const;
    const ActorIndex *asActor() const { return std::get_if<ActorIndex>(&entry); }
    const ActorIndexDivider *asDivider() const { return std::get_if<ActorIndexDivider>(&entry); }

    Json toMap() const;
    // "type" is required; "actor" gives an artist entry and any other word a divider.
    static ActorIndexBase fromMap(const Json &map);

    // One row per entry, in list order.
    static std::vector<ActorOrDividerViewModel>
    toViewModels(const OrderedMap<ActorRef, ActorModel> &actors,
                 const std::vector<ActorIndexBase> &entries);

    friend bool operator==(const ActorIndexBase &, const ActorIndexBase &) = default;
};

enum class ActorOrDividerViewModelType { actor, divider };

// "ActorOrDividerViewModelType.actor"
std::string toString(ActorOrDividerViewModelType type);

// A row of the artist list view.
struct ActorOrDividerViewModel
{
    ActorOrDividerViewModelType type = ActorOrDividerViewModelType::actor;
    // Artist rows only.
    std::shared_ptr<const ActorModel> actor;
    // Divider rows only.
    std::optional<ActorIndexDivider> divider;
};

} // namespace tavrel
