#pragma once

#include "core/models/json_fields.h"
#include "core/models/ordered_map.h"
#include "core/slides/slide_model.h"
#include "core/slides/slide_orientation.h"

#include <string>
#include <vector>

namespace tavrel {

// A slide read with the uid of a slide before it in the document, and the fresh uid it got.
struct ReassignedSlideUid
{
    // Its key in the slides map: as read, or the fresh uid where it was keyed by the shared one.
    std::string key;
    std::string sharedUid;
    std::string newUid;

    friend bool operator==(const ReassignedSlideUid &, const ReassignedSlideUid &) = default;
};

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
    // The compact text of toMap(), byte for byte, built one slide at a time: a tree of the whole
    // deck is several times the size of its text and makes writing a large deck slower per slide.
    // Fails as toMap() does, and with JsonWriteError on text that is not valid UTF-8.
    std::string toText() const;
    // Each member of "slides" keeps its key. A slide whose uid a slide before it holds already
    // gets a fresh uid (and the fresh uid as key where its key was the shared uid), so the deck
    // can be written again without losing it; each such change is added to reassigned. Fails
    // with JsonReadError on a missing "slides" or a wrong type, with EnumConversionError on a
    // missing or unknown "slideOrientation" or stored word; errors inside a slide name the slide
    // and the element.
    static SlideDataModel fromMap(const Json &map,
                                  std::vector<ReassignedSlideUid> *reassigned = nullptr);

    friend bool operator==(const SlideDataModel &, const SlideDataModel &) = default;
};

} // namespace tavrel
