#pragma once

#include "core/models/json_fields.h"
#include "core/models/ordered_map.h"
#include "core/slides/slide_model.h"
#include "core/slides/slide_orientation.h"

#include <string>

namespace tavrel {

// The document "slidedata.json": the deck and the show's orientation.
struct SlideDataModel
{
    // By slide uid, in insertion order.
    OrderedMap<std::string, SlideModel> slides{};
    SlideOrientation slideOrientation = SlideOrientation::landscape;

    // "slides" keyed by each slide's own uid, whatever key it is held under. Two slides with the
    // same uid would write one key twice and lose one of them on reading, so that fails with
    // JsonWriteError instead.
    Json toMap() const;
    // Each member of "slides" keeps its key. Fails with JsonReadError on a missing "slides" or a
    // wrong type, with EnumConversionError on a missing or unknown "slideOrientation".
    static SlideDataModel fromMap(const Json &map);

    friend bool operator==(const SlideDataModel &, const SlideDataModel &) = default;
};

} // namespace tavrel
