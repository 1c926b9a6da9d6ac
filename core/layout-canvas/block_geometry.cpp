/*
 * Computes how blocks on a slide move, resize, snap and rotate. The functions keep no state and
 * return changed copies, so a caller must use the result. getSnapDelta yields a step of the kind
 * the edge updates take; getRotationOffsetVector then gives the shift that a rotated block needs
 * after such a resize. Angles are in radians, and y grows downwards.
 */
#include "core/layout-canvas/block_geometry.h"

#include <cmath>

namespace tavrel {

namespace {

double invertSign(double value)
{
    // Negating 0.0 would give -0.0; this keeps a zero step a plain zero.
    return value == 0.0 ? 0.0 : -value;
}

double usableRatio(std::optional<double> ratio)
{
    // Resizing from zero makes the ratio infinite or NaN, which would spoil the children's
    // coordinates for good. A ratio of 0 is finite and passes, collapsing that axis.
    return ratio && std::isfinite(*ratio) ? *ratio : 1.0;
}

} // namespace

BlockDelta BlockDelta::scaled(double ratioX, double ratioY) const
{
    return BlockDelta{width * ratioX, height * ratioY, xPos * ratioX, yPos * ratioY};
}

LayoutBlock combinedWith(const LayoutBlock &block, const LayoutBlock *xComponent,
                         const LayoutBlock *yComponent)
{
    LayoutBlock result = block;
    if (xComponent) {
        result.xPos = xComponent->xPos;
        result.width = xComponent->width;
    }
    if (yComponent) {
        result.yPos = yComponent->yPos;
        result.height = yComponent->height;
    }
    return result;
}

BlockDelta getDeltas(const LayoutBlock &block, const LayoutBlock &other)
{
    return BlockDelta{block.width - other.width, block.height - other.height,
                      block.xPos - other.xPos, block.yPos - other.yPos};
}

MultiChildCanvasItem copyWithScaledChildren(const MultiChildCanvasItem &item, double ratioX,
                                            double ratioY)
{
    std::vector<LayoutBlock> blocks;
    blocks.reserve(item.blocks.size());
    for (const LayoutBlock &child : item.blocks) {
        // Starting from a full copy keeps everything but the box. Only direct children are scaled:
        // if a child is itself a group, its own children keep their sizes.
        LayoutBlock scaled = child;
        scaled.xPos = child.xPos * ratioX;
        scaled.width = child.width * ratioX;
        scaled.yPos = child.yPos * ratioY;
        scaled.height = child.height * ratioY;
        blocks.push_back(std::move(scaled));
    }
    return item.copyWith(std::move(blocks));
}

LayoutBlock copyWithMultiChildUpdates(const LayoutBlock &block, std::optional<double> ratioX,
                                      std::optional<double> ratioY)
{
    if (!block.child)
        return block;
    const auto *group = block.child->as<MultiChildCanvasItem>();
    if (!group)
        return block;
    LayoutBlock result = block;
    // Only the content is rebuilt; the block's own box stays as given. The padding is handed over
    // explicitly because the view is a new one.
    result.child =
        makeView(copyWithScaledChildren(*group, usableRatio(ratioX), usableRatio(ratioY)),
                 block.child->padding());
    return result;
}

LayoutBlock applyLeftNormalUpdate(const LayoutBlock &block, double step)
{
    LayoutBlock result = block;
    // The position and the width change by opposite amounts, so the right edge stays: x 100, width
    // 50 and step 10 give x 110, width 40, still ending at 150.
    result.xPos = block.xPos + step;
    result.width = block.width + invertSign(step);
    return result;
}

LayoutBlock applyLeftCrossoverUpdate(const LayoutBlock &block, double step)
{
    LayoutBlock result = block;
    // The old right edge becomes the left one. With x 100, width 50 and step 70 the dragged edge
    // reaches 170, so the box runs from 150 with width 20. A step below the width would give a
    // negative width.
    result.xPos = block.xPos + block.width;
    result.width = step - block.width;
    return result;
}

LayoutBlock applyRightNormalUpdate(const LayoutBlock &block, double step)
{
    LayoutBlock result = block;
    result.width = block.width + step;
    return result;
}

LayoutBlock applyRightCrossoverUpdate(const LayoutBlock &block, double step)
{
    LayoutBlock result = block;
    // The step is negative here: x 100, width 50 and step -70 put the dragged edge at 80, and the
    // width of 20 ends at the old left edge, 100.
    result.xPos = block.xPos + block.width + step;
    result.width = -(block.width + step);
    return result;
}

LayoutBlock applyTopNormalUpdate(const LayoutBlock &block, double step)
{
    LayoutBlock result = block;
    result.yPos = block.yPos + step;
    result.height = block.height + invertSign(step);
    return result;
}

LayoutBlock applyTopCrossoverUpdate(const LayoutBlock &block, double step)
{
    LayoutBlock result = block;
    // As for the left edge: the old bottom becomes the top, and the step must exceed the height
    // for a positive result.
    result.yPos = block.yPos + block.height;
    result.height = step - block.height;
    return result;
}

LayoutBlock applyBottomNormalUpdate(const LayoutBlock &block, double step)
{
    LayoutBlock result = block;
    result.height = block.height + step;
    return result;
}

LayoutBlock applyBottomCrossoverUpdate(const LayoutBlock &block, double step)
{
    LayoutBlock result = block;
    // As for the right edge: y 40, height 30 and step -45 give y 25, height 15, ending at the old
    // top, 40.
    result.yPos = block.yPos + block.height + step;
    result.height = -(block.height + step);
    return result;
}

double getSnapDelta(double position, double travel)
{
    // The threshold tests the travel alone, but the rounding uses the absolute place, so a block
    // off the grid lands on it: position 12 with travel 2.5 rounds 14.5 to 15 and returns 3, while
    // travel 2.4 returns 0.
    if (travel >= kSnapThreshold || -travel >= kSnapThreshold) {
        const double n = std::round((position + travel) / kSnapStep);
        return n * kSnapStep - position;
    }
    return 0.0;
}

QPointF rotatePoint(const QPointF &point, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // This mirrors y as well as turning, so it is not interchangeable with the plain rotation in
    // blockToSlide.
    return QPointF(point.x() * c + point.y() * s, point.x() * s - point.y() * c);
}

QPointF blockCentre(const LayoutBlock &block)
{
    return QPointF(block.xPos + block.width / 2.0, block.yPos + block.height / 2.0);
}

QPointF blockToSlide(const LayoutBlock &block, const QPointF &point)
{
    const QPointF centre = blockCentre(block);
    const QPointF d = point - centre;
    const double c = std::cos(block.rotation);
    const double s = std::sin(block.rotation);
    // A quarter turn about centre (50, 50) takes the point (50, 0) to (100, 50), which is
    // clockwise on screen.
    return centre + QPointF(d.x() * c - d.y() * s, d.x() * s + d.y() * c);
}

QPointF getRotationOffsetVector(const LayoutBlock &before, const LayoutBlock &resized)
{
    // A point p of the box lands at centre + Rot(p - centre); keeping the shared points in place
    // when the centre moves from cB to cR asks for a shift of (Rot - I)(cR - cB).
    const QPointF d = blockCentre(resized) - blockCentre(before);
    // Only the rotation of before is read, so both blocks must share it. At a quarter turn,
    // widening from 100 to 120 on the right moves the centre by (10, 0) and gives the shift (-10,
    // 10); without rotation the shift is zero.
    const double c = std::cos(before.rotation);
    const double s = std::sin(before.rotation);
    return QPointF((c - 1.0) * d.x() - s * d.y(), s * d.x() + (c - 1.0) * d.y());
}

} // namespace tavrel
