#pragma once

#include "core/slides/slide_model.h"

#include <memory>
#include <string>

namespace tavrel {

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
