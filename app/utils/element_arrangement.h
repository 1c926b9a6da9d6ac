#pragma once

#include "app/editor_types/editor_enums.h"
#include "core/elements/element_map.h"
#include "core/elements/element_ref.h"
#include "core/elements/layout_element_model.h"

#include <QSizeF>

#include <span>

namespace tavrel {

// Stacking order and placement. The order operations take one level of the tree (a slide's top
// level or one parent's children) and return it reordered, first entry at the back; refs that
// name no entry are ignored, and every element keeps its pointer.

// The other entries in their order, then those of refs in the refs' order.
ElementMap bringElementsToFront(const ElementMap &elements, std::span<const ElementRef> refs);
// Those of refs in the refs' order, then the others in their order.
ElementMap sendElementsToBack(const ElementMap &elements, std::span<const ElementRef> refs);
// Every named element one step towards the front, past the next entry that is not named; a run
// of named elements moves as one, and named elements already in front stay.
ElementMap bringElementsForward(const ElementMap &elements, std::span<const ElementRef> refs);
// The same towards the back.
ElementMap sendElementsBackward(const ElementMap &elements, std::span<const ElementRef> refs);

ElementMap arrangeElements(const ElementMap &elements, ElementArrangeAction arrangement,
                           std::span<const ElementRef> refs);

// The element placed against an edge, a quarter or three quarters, or the centre of an area of
// the given size (positions relative to the area's top-left corner).
LayoutElementModel hardMoveElement(const LayoutElementModel &element,
                                   ElementHardMoveAction hardMove, const QSizeF &size);
// Each element placed, keyed by uid, in the given order.
ElementMap hardMoveElements(std::span<const LayoutElementModel> elements,
                            ElementHardMoveAction hardMove, const QSizeF &size);

} // namespace tavrel
