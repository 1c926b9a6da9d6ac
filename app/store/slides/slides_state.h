#pragma once

#include "core/models/ordered_map.h"
#include "core/slides/slide_model.h"

#include <memory>
#include <string>

namespace tavrel {

// Slides by uid, in insertion order; the deck's order is each slide's index.
using SlideMap = OrderedMap<std::string, SlideModel>;

// The slides of the open show.
struct SlidesState
{
    SlideMap slides;

    static std::shared_ptr<const SlidesState> initial()
    {
        return std::make_shared<const SlidesState>();
    }
};

using SlidesStatePtr = std::shared_ptr<const SlidesState>;

} // namespace tavrel
