/*
 * Supplies what is particular to the artist list and instantiates the shared list templates for it
 * once, matching the extern declarations in the header.
 */
#include "core/models/actor_index.h"

#include "core/models/list_index_impl.h"

#include <nlohmann/json.hpp>

namespace tavrel {

ActorRef ActorListKind::readRef(const Json &map)
{
    return ActorRef::fromMap(json::optObject(map, "ref"));
}

ActorModel ActorListKind::placeholder(const ActorRef &ref)
{
    return ActorModel{ref, {}, {}, {}};
}

template struct ListIndexEntry<ActorListKind>;
template struct ListIndexDivider<ActorListKind>;
template struct ListIndexBase<ActorListKind>;

} // namespace tavrel
