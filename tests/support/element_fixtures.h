#pragma once

#include "core/elements/element_map.h"
#include "core/elements/layout_element_model.h"

#include <vector>

namespace tavrel::testing {

// The elements keyed by their own refs, in the given (stacking) order.
inline ElementMap mapOf(const std::vector<LayoutElementModel> &elements)
{
    ElementMap map;
    for (const LayoutElementModel &e : elements)
        map.insert(e.uid, e);
    return map;
}

} // namespace tavrel::testing
