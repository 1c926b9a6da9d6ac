#pragma once

#include "core/models/font_model.h"
#include "core/models/ordered_map.h"

#include <memory>
#include <string>

namespace tavrel {

// The show's custom fonts registered in this run, by uid.
struct FontsState
{
    OrderedMap<std::string, FontModel> fonts;

    static std::shared_ptr<const FontsState> initial()
    {
        return std::make_shared<const FontsState>();
    }
};

using FontsStatePtr = std::shared_ptr<const FontsState>;

} // namespace tavrel
