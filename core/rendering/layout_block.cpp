/*
 * Geometry of placed blocks: padding taken off a box, copies with some fields replaced, and bounds
 * without rotation.
 */
#include "core/rendering/layout_block.h"

#include <algorithm>

namespace tavrel {

QRectF EdgeInsets::deflate(const QRectF &rect) const
{
    // Clamped at zero: width 10 less 6 on both sides gives 0, though the left edge still moves by
    // 6.
    const double width = std::max(0.0, rect.width() - left - right);
    const double height = std::max(0.0, rect.height() - top - bottom);
    return QRectF(rect.left() + left, rect.top() + top, width, height);
}

LayoutBlock LayoutBlock::copyWith(const Changes &changes) const
{
    LayoutBlock next = *this;
    // Tests whether a change is given, not its value, so a height of 0 still replaces the old one.
    if (changes.child)
        next.child = *changes.child;
    if (changes.height)
        next.height = *changes.height;
    if (changes.rotation)
        next.rotation = *changes.rotation;
    if (changes.width)
        next.width = *changes.width;
    if (changes.xPos)
        next.xPos = *changes.xPos;
    if (changes.yPos)
        next.yPos = *changes.yPos;
    return next;
}

QRectF LayoutBlock::rectangle() const
{
    // A negative width extends leftwards: xPos 10 and width -4 give left 6, right 10.
    const double left = std::min(xPos, xPos + width);
    const double right = std::max(xPos, xPos + width);
    const double top = std::min(yPos, yPos + height);
    const double bottom = std::max(yPos, yPos + height);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace tavrel
