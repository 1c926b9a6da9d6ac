#pragma once

#include "core/elements/element_ref.h"
#include "core/models/ordered_map.h"

namespace tavrel {

struct LayoutElementModel;

// Elements by path, in stacking order (first lowest): a slide's top level, a group's or a
// container's children. Copies share every element they do not replace, so an unchanged element
// keeps its pointer (ptr(key)) from one version of a slide to the next.
using ElementMap = OrderedMap<ElementRef, LayoutElementModel>;

} // namespace tavrel
