/*
 * Finds what a press lands on by undoing a block's rotation on the point instead of turning the
 * block's shapes. BlockOnScreen scales a block to canvas pixels and gives its handles and rotate
 * icon in the unrotated frame; hitTestCanvas maps the point into that frame and does plain circle
 * and box tests there. Handles of selected blocks are tried across the whole canvas before any
 * block area, so a handle under a later block's area still takes the press.
 */
#include "core/layout-canvas/canvas_hit_test.h"

#include "core/layout-canvas/block_geometry.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace tavrel {

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Handles are hit topmost first: the last one built lies on top.
constexpr ResizeHandleLocation kHandlesTopmostFirst[] = {
    ResizeHandleLocation::middleLeft,   ResizeHandleLocation::bottomLeft,
    ResizeHandleLocation::bottomCenter, ResizeHandleLocation::bottomRight,
    ResizeHandleLocation::middleRight,  ResizeHandleLocation::topRight,
    ResizeHandleLocation::topCenter,    ResizeHandleLocation::topLeft,
};

bool finiteRect(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

} // namespace

// Position and size both scale: at 0.5 a box at (100, 40) of 200 by 80 becomes one at (50, 20) of
// 100 by 40. A rotation that is not finite counts as 0, while a box that is not finite is left for
// hitTestCanvas to drop.
BlockOnScreen BlockOnScreen::of(const LayoutBlock &block, double renderScale)
{
    const QRectF box = block.rectangle();
    return BlockOnScreen{QRectF(box.x() * renderScale, box.y() * renderScale,
                                box.width() * renderScale, box.height() * renderScale),
                         std::isfinite(block.rotation) ? block.rotation : 0.0};
}

QTransform BlockOnScreen::transform() const
{
    const QPointF centre = rect.center();
    QTransform transform;
    // QTransform applies the last call to a point first: centre to origin, turn, back again. With
    // the centre at (50, 50) and a quarter turn, (100, 50) goes to (50, 0), (0, 50) and then (50,
    // 100).
    transform.translate(centre.x(), centre.y());
    transform.rotate(rotation * kDegreesPerRadian);
    transform.translate(-centre.x(), -centre.y());
    return transform;
}

QPointF BlockOnScreen::toBlockFrame(const QPointF &canvasPoint) const
{
    return transform().inverted().map(canvasPoint);
}

QPointF BlockOnScreen::handleCentre(ResizeHandleLocation location) const
{
    double x = rect.center().x();
    double y = rect.center().y();
    switch (horizontalEdgeOf(location)) {
    case HorizontalEdge::left:
        x = rect.left();
        break;
    case HorizontalEdge::right:
        x = rect.right();
        break;
    case HorizontalEdge::none:
        break;
    }
    switch (verticalEdgeOf(location)) {
    case VerticalEdge::top:
        y = rect.top();
        break;
    case VerticalEdge::bottom:
        y = rect.bottom();
        break;
    case VerticalEdge::none:
        break;
    }
    return QPointF(x, y);
}

QRectF BlockOnScreen::rotateIconRect() const
{
    // The offsets are added after scaling, so the icon keeps its size and distance in pixels at
    // any render scale.
    const double top = rect.top() - kDragBoxMargin - kRotateHandleHeight;
    return QRectF(rect.center().x() - kRotateHandleWidth / 2.0, top, kRotateIconSize,
                  kRotateIconSize);
}

QPointF BlockOnScreen::trunkTop() const
{
    return QPointF(rect.center().x(), rotateIconRect().bottom());
}

QPointF BlockOnScreen::trunkBottom() const
{
    return QPointF(rect.center().x(), rect.top() - kDragBoxMargin);
}

CanvasHit hitTestCanvas(const LayoutBlockMap &blocks, const OrderedSet<ElementRef> &selected,
                        const ElementRef &openElementId, double renderScale, const QPointF &point)
{
    if (!std::isfinite(renderScale) || renderScale <= 0.0)
        return {};
    std::vector<std::pair<const LayoutBlock *, BlockOnScreen>> placed;
    placed.reserve(blocks.size());
    for (const auto &entry : blocks) {
        const BlockOnScreen onScreen = BlockOnScreen::of(*entry.value, renderScale);
        if (finiteRect(onScreen.rect))
            placed.emplace_back(entry.value.get(), onScreen);
    }

    constexpr double kHandleRadius = kResizeHandleSize / 2.0;
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        const ElementRef &ref = it->first->id;
        if (ref == openElementId || !selected.contains(ref))
            continue;
        const QPointF local = it->second.toBlockFrame(point);
        // Can be negative, as handles reach outside the box: a press 3 pixels left of the left
        // edge gives x = -3.
        const QPointF blockLocal = local - it->second.rect.topLeft();
        for (ResizeHandleLocation location : kHandlesTopmostFirst) {
            const QPointF d = local - it->second.handleCentre(location);
            if (std::hypot(d.x(), d.y()) <= kHandleRadius)
                return CanvasHit{CanvasHit::Kind::resizeHandle, ref, location, blockLocal};
        }
        // Tried after the eight resize handles, so one of them wins where it overlaps the icon.
        // QRectF::contains counts the edges as inside, unlike the block test below.
        if (it->second.rotateIconRect().contains(local))
            return CanvasHit{CanvasHit::Kind::rotateHandle, ref, ResizeHandleLocation::topLeft,
                             blockLocal};
    }
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        const ElementRef &ref = it->first->id;
        if (ref == openElementId)
            continue;
        const QPointF local = it->second.toBlockFrame(point);
        // A box without width or height is not hit, since no point is both at its left edge or
        // past it and before an equal right edge.
        const QRectF &rect = it->second.rect;
        // Half-open like the area a view covers: the right and bottom edges belong outside.
        if (local.x() >= rect.left() && local.x() < rect.right() && local.y() >= rect.top() &&
            local.y() < rect.bottom())
            return CanvasHit{CanvasHit::Kind::block, ref, ResizeHandleLocation::topLeft,
                             local - rect.topLeft()};
    }
    return {};
}

} // namespace tavrel
