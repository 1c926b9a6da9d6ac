#pragma once

#include "core/rendering/element_views.h"
#include "core/rendering/layout_block.h"

#include <QPointF>

#include <optional>

namespace tavrel {

// Moves and resized edges land on multiples of this many slide units (also the grid step).
inline constexpr double kSnapStep = 5.0;
// Travel, in slide units, before an edge or a block takes a step.
inline constexpr double kSnapThreshold = 2.5;
// The rotate handle stands this far above a block: pixels on screen, slide units for the anchor.
inline constexpr double kRotateHandleHeight = 44.0;

// The differences of two blocks, this one minus the other.
struct BlockDelta
{
    double width = 0.0;
    double height = 0.0;
    double xPos = 0.0;
    double yPos = 0.0;

    // Width and x times ratioX, height and y times ratioY.
    BlockDelta scaled(double ratioX, double ratioY) const;
};

// A copy of block with xPos and width from xComponent and yPos and height from yComponent; an
// absent component keeps the block's own values. Id, content and rotation are the block's.
LayoutBlock combinedWith(const LayoutBlock &block, const LayoutBlock *xComponent,
                         const LayoutBlock *yComponent);
BlockDelta getDeltas(const LayoutBlock &block, const LayoutBlock &other);

// A group block's children scaled with it (an absent ratio counts as 1); any other block is
// returned as it is. A ratio that is not finite (a group resized from zero width or height)
// leaves that axis of the children unchanged.
LayoutBlock copyWithMultiChildUpdates(const LayoutBlock &block,
                                      std::optional<double> ratioX = std::nullopt,
                                      std::optional<double> ratioY = std::nullopt);
// Every child's x and width times ratioX, y and height times ratioY; rotations stay.
MultiChildCanvasItem copyWithScaledChildren(const MultiChildCanvasItem &item, double ratioX,
                                            double ratioY);

// One edge moved by a snapped step. A normal update keeps the opposite edge; a crossover update
// is for an edge dragged past the opposite one, whose old place becomes the fixed edge.
LayoutBlock applyLeftNormalUpdate(const LayoutBlock &block, double step);
LayoutBlock applyLeftCrossoverUpdate(const LayoutBlock &block, double step);
LayoutBlock applyRightNormalUpdate(const LayoutBlock &block, double step);
LayoutBlock applyRightCrossoverUpdate(const LayoutBlock &block, double step);
LayoutBlock applyTopNormalUpdate(const LayoutBlock &block, double step);
LayoutBlock applyTopCrossoverUpdate(const LayoutBlock &block, double step);
LayoutBlock applyBottomNormalUpdate(const LayoutBlock &block, double step);
LayoutBlock applyBottomCrossoverUpdate(const LayoutBlock &block, double step);

// The step that brings position + travel to the nearest multiple of kSnapStep (halves away
// from zero), once the travel reaches kSnapThreshold either way; 0 before that.
double getSnapDelta(double position, double travel);

// (x cos a + y sin a, x sin a - y cos a): the point (0, d) becomes d above the origin, turned
// clockwise by a.
QPointF rotatePoint(const QPointF &point, double angle);

// The centre of the block's box, slide units; a negative width or height counts as its span.
QPointF blockCentre(const LayoutBlock &block);

// Where a block's unrotated point lands on the slide once the block is turned about its centre.
QPointF blockToSlide(const LayoutBlock &block, const QPointF &point);

// What to add to a resized block's position so that its rotated drawing keeps every point that
// the resize left in place (the opposite corner or edge) where it was: with the same rotation,
// (Rot - I)(centre(resized) - centre(before)). Slide units, at every render scale.
QPointF getRotationOffsetVector(const LayoutBlock &before, const LayoutBlock &resized);

} // namespace tavrel
