#pragma once

#include "core/models/cast_change_model.h"
#include "core/models/json_fields.h"
#include "core/models/ordered_set.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavrel {

// A slide as a playback device lists it.
struct SlideMetadataModel
{
    std::string slideId;
    std::string slideName;
    std::int64_t index = 0;

    Json toMap() const;
    std::string toJson() const;
    // Every key defaults; "index" may be any number, its fraction cut off.
    static SlideMetadataModel fromMap(const Json &map);

    // "SlideMetadataModel(slideId: <slideId>, slideName: <slideName>)"
    std::string toString() const;

    friend bool operator==(const SlideMetadataModel &, const SlideMetadataModel &) = default;
};

// "playback_state.json": what a playback device shows. This application only carries it inside
// a loaded show and never writes it.
struct PlaybackStateModel
{
    std::string currentPresetId;
    std::vector<std::string> combinedPresetIds;
    CastChangeModel activeCastChange;
    OrderedSet<std::string> disabledSlideIds;
    std::vector<SlideMetadataModel> slidesMetadata;

    // For a show whose playback state is null: the built-in preset and nothing else.
    static PlaybackStateModel defaultState();

    // Every key defaults to empty. "combinedPresetIds" must hold texts only; the non-texts of
    // "disabledSlideIds" are dropped.
    static PlaybackStateModel fromMap(const Json &map);

    friend bool operator==(const PlaybackStateModel &, const PlaybackStateModel &) = default;
};

} // namespace tavrel
