#include "core/models/actor_index.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace tavrel {

Json ActorIndex::toMap() const
{
    Json map = Json::object();
    map["type"] = kType;
    map["ref"] = ref.toMap();
    return map;
}

ActorIndex ActorIndex::fromMap(const Json &map)
{
    return ActorIndex{ActorRef::fromMap(json::optObject(map, "ref"))};
}

ActorOrDividerViewModel ActorIndex::toViewModel(std::shared_ptr<const ActorModel> actor) const
{
    return ActorOrDividerViewModel{ActorOrDividerViewModelType::actor, std::move(actor),
                                   std::nullopt};
}

Json ActorIndexDivider::toMap() const
{
    Json map = Json::object();
    map["type"] = kType;
    map["uid"] = uid;
    map["title"] = title;
    return map;
}

ActorIndexDivider ActorIndexDivider::fromMap(const Json &map)
{
    return ActorIndexDivider{json::readText(map, "uid", ""), json::readText(map, "title", "")};
}

ActorOrDividerViewModel ActorIndexDivider::toViewModel() const
{
    return ActorOrDividerViewModel{ActorOrDividerViewModelType::divider, nullptr, *this};
}

std::string_view ActorIndexBase::type() const
{
    return std::visit([](const auto &kind) { return kind.type(); }, entry);
}

Json ActorIndexBase::toMap() const
{
    return std::visit([](const auto &kind) { return kind.toMap(); }, entry);
}

ActorIndexBase ActorIndexBase::fromMap(const Json &map)
{
    json::requireObject(map, "an artist-list entry");
    if (json::requireText(map, "type") == ActorIndex::kType)
        return ActorIndex::fromMap(map);
    return ActorIndexDivider::fromMap(map);
}

std::vector<ActorOrDividerViewModel>
ActorIndexBase::toViewModels(const OrderedMap<ActorRef, ActorModel> &actors,
                             const std::vector<ActorIndexBase> &entries)
{
    std::vector<ActorOrDividerViewModel> rows;
    rows.reserve(entries.size());
    for (const ActorIndexBase &item : entries) {
        if (item.entry.valueless_by_exception()) {
            throw std::logic_error("ActorIndexBase.toViewModels is missing handling for an "
                                   "ActorIndexBase item of type valueless.");
        }
        if (const ActorIndex *listed = item.asActor()) {
            auto actor = actors.ptr(listed->ref);
            // An entry whose artist is gone still gets its row, so that row positions stay
            // those of the list entries that moves and removals address.
            if (!actor)
                actor = std::make_shared<const ActorModel>(ActorModel{listed->ref, {}, {}, {}});
            rows.push_back(listed->toViewModel(std::move(actor)));
        } else {
            rows.push_back(item.asDivider()->toViewModel());
        }
    }
    return rows;
}

std::string toString(ActorOrDividerViewModelType type)
{
    switch (type) {
    case ActorOrDividerViewModelType::actor:
        return "ActorOrDividerViewModelType.actor";
    case ActorOrDividerViewModelType::divider:
        return "ActorOrDividerViewModelType.divider";
    }
    return "ActorOrDividerViewModelType." + std::to_string(static_cast<int>(type));
}

} // namespace tavrel
