#pragma once

#include "app/editor_types/editor_enums.h"
#include "core/elements/element_map.h"
#include "core/elements/layout_element_model.h"

#include <span>

namespace tavrel {

// Aligning elements on a common line and distributing them inside their common rectangle. Both
// change positions only; sizes, rotation and content stay. Rotation is ignored: boxes are the
// unrotated ones.

// x rounded to the nearest multiple of 5 slide units, halves away from zero (12.5 gives 15,
// -12.5 gives -15). Never gives -0.
double snapToGridSize(double x);

// The arithmetic mean; 0 for no values.
double average(std::span<const double> values);

// Every element moved so that its chosen edge or centre lies on the average of theirs, snapped
// to the grid; keyed by uid, in the given order.
ElementMap alignElements(std::span<const LayoutElementModel> elements,
                         ElementAlignmentAction alignment);

// The elements moved inside their bounding rectangle, keyed by uid; empty for fewer than two.
// They are taken in order of position (positions less than half a unit apart count as equal and
// keep the given order). fromLeft and fromRight pack them side by side against one edge,
// center spreads them from edge to edge with equal gaps; the vertical moves likewise. Running it
// again on its own result changes nothing.
ElementMap distributed(std::span<const LayoutElementModel> elements,
                       ElementDistributeAction distribution);

} // namespace tavrel
