#pragma once

#include "core/elements/element_map.h"
#include "core/elements/layout_element_model.h"

#include <string>

namespace tavrel {

// Elements copied in the slide editor. It belongs to the application, not to the show: opening
// or creating a show leaves it, so elements can be pasted into another show.
struct ElementsCopyBufferModel
{
    // The slide the elements were copied from; "" when nothing was copied yet.
    std::string slideId;
    // In selection order, each keyed by its path when copied, placed relative to its parent then.
    ElementMap elements;
};

} // namespace tavrel
