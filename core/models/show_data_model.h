#pragma once

#include "core/models/actor_index.h"
#include "core/models/actor_model.h"
#include "core/models/identities.h"
#include "core/models/json_fields.h"
#include "core/models/ordered_map.h"
#include "core/models/preset_model.h"
#include "core/models/subtitle_field_model.h"
#include "core/models/track_index.h"
#include "core/models/track_model.h"

#include <string>
#include <vector>

namespace tavrel {

// The cast side of a show, stored as "showdata.json". Every map keeps insertion order, which is
// the order it is written in. The editing actions keep the maps keyed by their records' own ids,
// one trackRefsByName entry per track and one list entry per artist and per track; the reader
// does not check that.
struct ShowDataModel
{
    OrderedMap<TrackRef, TrackModel> tracks;
    // Internal title to track.
    OrderedMap<std::string, TrackRef> trackRefsByName;
    OrderedMap<ActorRef, ActorModel> actors;
    PresetMap presets;
    std::vector<ActorIndexBase> actorIndex;
    std::vector<TrackIndexBase> trackIndex;
    OrderedMap<std::string, SubtitleFieldModel> subtitleFields;

    // "tracks", "trackRefsByName", "actors" and "presets" are required; the lists and
    // "subtitleFields" default to empty.
    static ShowDataModel fromMap(const Json &map);
    // The maps of records are keyed by each record's own id, whatever keys they are held under.
    Json toMap() const;

    friend bool operator==(const ShowDataModel &, const ShowDataModel &) = default;
};

} // namespace tavrel
