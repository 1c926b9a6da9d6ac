#pragma once

#include "core/elements/element_map.h"
#include "core/elements/layout_element_model.h"
#include "core/elements/text_element_style.h"
#include "core/models/color_model.h"
#include "core/models/json_fields.h"
#include "core/models/media_refs.h"
#include "core/models/ordered_map.h"

#include <cstdint>
#include <string>

namespace tavrel {

// One slide of the deck. A plain value; copies share their elements until one is replaced.
struct SlideModel
{
    std::string uid{};
    // 0-based position in the deck; the deck's order is this, not the order of any map.
    std::int64_t index = 0;
    std::string name{};
    // In the show's backgrounds folder; the empty ref means none.
    ImageRef backgroundRef{};
    // Base name, without extension, of the file the background was imported from.
    std::string backgroundFileName{};
    Argb backgroundColor = kOpaqueBlack;
    // Take the background of the nearest earlier slide that has its own.
    bool usePreviousBackground = false;
    // Seconds a playback device holds the slide; only stored here.
    double holdTime = 1.0;
    // Top-level elements in stacking order (first lowest), keyed by path.
    ElementMap elements{};

    // "elements" keyed by each map key's path, in map order. A non-finite real fails with
    // JsonWriteError.
    Json toMap() const;
    // Missing or null keys take their defaults. "index" must be an integer and "holdTime" a
    // real: either the other way round is a JsonReadError, as is any other wrong type.
    static SlideModel fromMap(const Json &map);

    friend bool operator==(const SlideModel &, const SlideModel &) = default;
};

// Slides by uid, in insertion order; the deck's order is each slide's index.
using SlideMap = OrderedMap<std::string, SlideModel>;

} // namespace tavrel
