#pragma once

#include "core/models/identities.h"
#include "core/models/json_fields.h"
#include "core/models/media_refs.h"
#include "core/models/ordered_map.h"

#include <string>

namespace tavrel {

// An artist of the show: cast, creative or orchestra.
struct ActorModel
{
    ActorRef ref;
    std::string name;
    // The artist's photo; the empty ref means none.
    ImageRef headshotRef;
    // Subtitle-field uid to this artist's text; a field without an entry has no value.
    OrderedMap<std::string, std::string> subtitleValues;

    Json toMap() const;
    // Every key is optional: the blank ref, "", the empty image ref, no subtitle values.
    static ActorModel fromMap(const Json &map);

    friend bool operator==(const ActorModel &, const ActorModel &) = default;
};

} // namespace tavrel
