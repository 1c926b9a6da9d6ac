#pragma once

#include "core/elements/element_ref.h"
#include "core/layout-canvas/canvas_enums.h"
#include "core/models/ordered_set.h"
#include "core/rendering/layout_block.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>

namespace tavrel {

// Screen sizes of the canvas decorations, pixels.
inline constexpr double kResizeHandleSize = 12.0;
inline constexpr double kDragBoxMargin = 6.0;
inline constexpr double kRotateHandleWidth = 24.0;
// The rotate icon on top of the handle; the trunk takes the rest of its height.
inline constexpr double kRotateIconSize = 24.0;
inline constexpr double kFullFrameWidth = 2.0;
inline constexpr double kMinFrameWidth = 1.0;
inline constexpr double kTrunkWidth = 1.5;

// A block as drawn: its unrotated box in canvas pixels (corners in order) turned by rotation
// about the box's centre.
struct BlockOnScreen
{
    QRectF rect;
    double rotation = 0.0;

    static BlockOnScreen of(const LayoutBlock &block, double renderScale);
    // Maps the block's unrotated frame onto the canvas.
    QTransform transform() const;
    // A canvas point in the block's unrotated frame.
    QPointF toBlockFrame(const QPointF &canvasPoint) const;

    // In the unrotated frame.
    QPointF handleCentre(ResizeHandleLocation location) const;
    QRectF rotateIconRect() const;
    // The trunk from the icon down to the drag box's top, in the unrotated frame.
    QPointF trunkTop() const;
    QPointF trunkBottom() const;
};

struct CanvasHit
{
    enum class Kind { backstop, block, resizeHandle, rotateHandle };
    Kind kind = Kind::backstop;
    ElementRef ref;
    ResizeHandleLocation handle = ResizeHandleLocation::topLeft;
    // The press in the block's unrotated frame, from its top-left corner, pixels.
    QPointF blockLocal;
};

// What a press at the canvas point lands on, topmost first: the handles of every selected
// block but the open one (later blocks above earlier ones, within a block the rotate handle
// lowest and middleLeft highest), then the block areas in reverse stacking order (the open
// block lets presses through), then the background.
CanvasHit hitTestCanvas(const LayoutBlockMap &blocks, const OrderedSet<ElementRef> &selected,
                        const ElementRef &openElementId, double renderScale, const QPointF &point);

} // namespace tavrel
