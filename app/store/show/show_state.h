#pragma once

#include "core/models/actor_index.h"
#include "core/models/actor_model.h"
#include "core/models/identities.h"
#include "core/models/ordered_map.h"
#include "core/models/preset_model.h"
#include "core/models/subtitle_field_model.h"
#include "core/models/track_index.h"
#include "core/models/track_model.h"
#include "core/slides/slide_orientation.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrel {

// The cast side of the open show and its orientation. Every map keeps insertion order.
struct ShowState
{
    OrderedMap<TrackRef, TrackModel> tracks;
    std::vector<TrackIndexBase> trackIndex;
    // Internal title to track.
    OrderedMap<std::string, TrackRef> trackRefsByName;
    OrderedMap<ActorRef, ActorModel> actors;
    std::vector<ActorIndexBase> actorIndex;
    PresetMap presets;
    SlideOrientation slideOrientation = SlideOrientation::landscape;
    // By field uid (the show data document names it subtitleFields).
    OrderedMap<std::string, SubtitleFieldModel> subtitlesFields;

    // Empty but for the built-in preset; landscape.
    static std::shared_ptr<const ShowState> initial();
};

using ShowStatePtr = std::shared_ptr<const ShowState>;

} // namespace tavrel
