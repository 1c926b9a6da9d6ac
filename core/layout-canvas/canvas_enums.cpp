/*
 * Works out what a resize handle means on each axis: which edge it drives, and which handle takes
 * over when an edge passes the opposite one. The functions are pure and keep no state. The two
 * single-axis mirrors carry the whole exchange of handles, and oppositeHandle and
 * getOpposingResizeHandle are built from them, so a change to a mirror reaches those two as well.
 */
#include "core/layout-canvas/canvas_enums.h"

namespace tavrel {

HorizontalEdge horizontalEdgeOf(ResizeHandleLocation handle)
{
    // No default label, so a compiler that checks enum switches can point out a handle added later
    // but not sorted here; the other switches below have the same form.
    switch (handle) {
    case ResizeHandleLocation::topLeft:
    case ResizeHandleLocation::bottomLeft:
    case ResizeHandleLocation::middleLeft:
        return HorizontalEdge::left;
    case ResizeHandleLocation::topRight:
    case ResizeHandleLocation::bottomRight:
    case ResizeHandleLocation::middleRight:
        return HorizontalEdge::right;
    // Centre handles drive no side edge: topCenter gives none here and top from verticalEdgeOf.
    case ResizeHandleLocation::topCenter:
    case ResizeHandleLocation::bottomCenter:
        break;
    }
    return HorizontalEdge::none;
}

VerticalEdge verticalEdgeOf(ResizeHandleLocation handle)
{
    switch (handle) {
    case ResizeHandleLocation::topLeft:
    case ResizeHandleLocation::topCenter:
    case ResizeHandleLocation::topRight:
        return VerticalEdge::top;
    case ResizeHandleLocation::bottomLeft:
    case ResizeHandleLocation::bottomCenter:
    case ResizeHandleLocation::bottomRight:
        return VerticalEdge::bottom;
    case ResizeHandleLocation::middleLeft:
    case ResizeHandleLocation::middleRight:
        break;
    }
    return VerticalEdge::none;
}

// The mirrors work on separate axes, so their order does not matter: topLeft becomes bottomLeft,
// then bottomRight.
ResizeHandleLocation oppositeHandle(ResizeHandleLocation handle)
{
    // Both mirrors together: corners go to the far corner, edge handles to the far edge.
    return horizontalMirror(verticalMirror(handle));
}

ResizeHandleLocation horizontalMirror(ResizeHandleLocation handle)
{
    switch (handle) {
    case ResizeHandleLocation::topLeft:
        return ResizeHandleLocation::topRight;
    case ResizeHandleLocation::topRight:
        return ResizeHandleLocation::topLeft;
    case ResizeHandleLocation::bottomLeft:
        return ResizeHandleLocation::bottomRight;
    case ResizeHandleLocation::bottomRight:
        return ResizeHandleLocation::bottomLeft;
    case ResizeHandleLocation::middleLeft:
        return ResizeHandleLocation::middleRight;
    case ResizeHandleLocation::middleRight:
        return ResizeHandleLocation::middleLeft;
    case ResizeHandleLocation::topCenter:
    case ResizeHandleLocation::bottomCenter:
        break;
    }
    return handle;
}

ResizeHandleLocation verticalMirror(ResizeHandleLocation handle)
{
    switch (handle) {
    case ResizeHandleLocation::topLeft:
        return ResizeHandleLocation::bottomLeft;
    case ResizeHandleLocation::bottomLeft:
        return ResizeHandleLocation::topLeft;
    case ResizeHandleLocation::topRight:
        return ResizeHandleLocation::bottomRight;
    case ResizeHandleLocation::bottomRight:
        return ResizeHandleLocation::topRight;
    case ResizeHandleLocation::topCenter:
        return ResizeHandleLocation::bottomCenter;
    case ResizeHandleLocation::bottomCenter:
        return ResizeHandleLocation::topCenter;
    case ResizeHandleLocation::middleLeft:
    case ResizeHandleLocation::middleRight:
        break;
    }
    return handle;
}

// Applies a mirror just for the axis that crossed: topRight with xCrossed alone becomes topLeft. A
// flag on an axis the handle does not drive changes nothing, so middleLeft with yCrossed alone
// stays middleLeft.
ResizeHandleLocation getOpposingResizeHandle(ResizeHandleLocation handle, bool xCrossed,
                                             bool yCrossed)
{
    if (xCrossed && yCrossed)
        return oppositeHandle(handle);
    if (xCrossed)
        return horizontalMirror(handle);
    if (yCrossed)
        return verticalMirror(handle);
    return handle;
}

} // namespace tavrel
