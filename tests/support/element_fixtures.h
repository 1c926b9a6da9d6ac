#pragma once

#include "core/elements/element_map.h"
#include "core/elements/layout_element_model.h"

#include <string_view>
#include <utility>
#include <vector>

namespace tavrel::testing {

// An element at path (its uid, "group/child" below a group) with its top-left corner at x, y;
// as large as a new element unless sized.
inline LayoutElementModel element(std::string_view path, LayoutElementChild child = {},
                                  double x = 0.0, double y = 0.0,
                                  double width = LayoutElementModel{}.width,
                                  double height = LayoutElementModel{}.height)
{
    LayoutElementModel model;
    model.uid = ElementRef::fromString(path);
    model.xPos = x;
    model.yPos = y;
    model.width = width;
    model.height = height;
    model.child = std::move(child);
    return model;
}

// The elements keyed by their own refs, in the given (stacking) order.
inline ElementMap mapOf(const std::vector<LayoutElementModel> &elements)
{
    ElementMap map;
    for (const LayoutElementModel &e : elements)
        map.insert(e.uid, e);
    return map;
}

} // namespace tavrel::testing
