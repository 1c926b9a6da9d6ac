/*
 * Turns pointer input on the layout canvas into selections, moves, resizes, rotations and
 * placements. The move, resize and rotate handlers read blocks through currentBlock, build a fresh
 * map of the selected ones and store it in m_pending, so successive deltas add up. buildBlocks
 * lays that map over the host's elements for drawing, and handleRootPointerUp hands it to the host
 * and clears it. Moves and resizes share two travel accumulators that hold the distance not yet
 * turned into a snapped step. Host callbacks may replace the configuration or destroy this object,
 * so handlers call copies and check the m_alive flag before going on.
 */
#include "core/layout-canvas/layout_canvas_state.h"

#include "core/layout-canvas/block_geometry.h"

#include <cmath>
#include <numbers>

namespace tavrel {

namespace {

// Added to an atan2 angle so that a point straight above the centre, at -pi/2 with y growing
// downwards, means rotation 0.
constexpr double kHalfPi = 1.5707963267948966;

// A ratio of extents that is 0/0 or x/0 has no meaning; those axes are left as they are.
double ratioOf(double numerator, double denominator)
{
    // A zero divisor gives infinity or NaN in floating point, and the isfinite test catches both.
    const double ratio = numerator / denominator;
    return std::isfinite(ratio) ? ratio : 1.0;
}

// For the other selected blocks: a dragged block without extent on an axis gives no change on
// that axis rather than a division by zero.
double shareOf(double extent, double draggedExtent)
{
    // A block 50 wide beside a dragged one 100 wide gets 0.5, so 20 units of growth become 10 for
    // it.
    const double ratio = extent / draggedExtent;
    return std::isfinite(ratio) ? ratio : 0.0;
}

} // namespace

LayoutCanvasState::LayoutCanvasState() : m_alive(std::make_shared<bool>(true)) {}

LayoutCanvasState::~LayoutCanvasState()
{
    *m_alive = false;
}

// Replaces m_config alone. Pointers and references into the old elements or selection are dead
// afterwards, which matters to code that runs on after a host callback.
void LayoutCanvasState::apply(LayoutCanvasViewModel config)
{
    m_config = std::move(config);
}

LayoutBlockMap LayoutCanvasState::buildBlocks() const
{
    if (m_pending.empty())
        return m_config.elements;
    LayoutBlockMap blocks = m_config.elements;
    for (const auto &entry : m_pending)
        blocks.insertPtr(entry.key, entry.value);
    return blocks;
}

OrderedSet<ElementRef> LayoutCanvasState::selectionToDraw() const
{
    // The box's hits stay apart from the host's selection until the release, so cancelGesture can
    // drop them without a report to undo.
    OrderedSet<ElementRef> selection = m_config.selectedElements;
    for (const ElementRef &ref : m_dragSelected)
        selection.insert(ref);
    return selection;
}

QRectF LayoutCanvasState::dragSelectionRect() const
{
    if (!m_dragSelecting)
        return {};
    return QRectF(m_dragStart, m_dragEnd).normalized();
}

const LayoutBlock *LayoutCanvasState::currentBlock(const ElementRef &ref) const
{
    // Pending comes first so that each delta builds on the last one. The pointer returned is good
    // until m_pending or m_config is replaced, and null when neither map has the block.
    if (const LayoutBlock *pending = m_pending.find(ref))
        return pending;
    return m_config.elements.find(ref);
}

bool LayoutCanvasState::usableScale() const
{
    // Handlers divide pixels by the scale, so a zero, negative, infinite or NaN scale has to stop
    // them beforehand.
    return std::isfinite(m_config.renderScale) && m_config.renderScale > 0.0;
}

void LayoutCanvasState::reportSelection(const OrderedSet<ElementRef> &selection)
{
    // Called through a copy: the host may call apply from inside, which would destroy the function
    // in m_config while it is still running.
    const auto callback = m_config.callbacks.onSelectedElementsChanged;
    if (callback)
        callback(selection);
}

void LayoutCanvasState::handleBlockPress(const ElementRef &ref, bool secondaryButtonAlone,
                                         bool leftShiftHeld, const QPointF &globalPosition,
                                         const QPointF &localPosition)
{
    // This copy keeps the flag readable after a callback has destroyed the object; m_alive itself
    // would be gone by then.
    const auto alive = m_alive;
    notifySelection(ref, leftShiftHeld);
    if (!*alive || !secondaryButtonAlone)
        return;
    // Read after the selection report, so a configuration applied during that report supplies the
    // callback used here.
    const auto callback = m_config.callbacks.onElementSecondaryClick;
    if (callback)
        callback(ref, globalPosition, localPosition);
}

void LayoutCanvasState::notifySelection(const ElementRef &ref, bool leftShiftHeld)
{
    if (!m_config.callbacks.onSelectedElementsChanged)
        return;
    // Refers into m_config, so it must not be read once reportSelection has run. The toggled set
    // below is a copy for the same reason.
    const OrderedSet<ElementRef> &selected = m_config.selectedElements;
    if (leftShiftHeld) {
        OrderedSet<ElementRef> next = selected;
        if (selected.contains(ref))
            next.erase(ref);
        else
            next.insert(ref);
        reportSelection(next);
        return;
    }
    // Pressing one member of a larger selection leaves the set whole, which lets the drag that
    // follows move all of them.
    if (!selected.contains(ref))
        reportSelection(OrderedSet<ElementRef>{ref});
}

void LayoutCanvasState::handleBlockDoubleTap(const ElementRef &ref)
{
    const auto callback = m_config.callbacks.onElementDoubleClick;
    if (callback)
        callback(ref);
}

void LayoutCanvasState::handlePositionChange(const ElementRef &ref, double dx, double dy)
{
    if (!usableScale())
        return;
    const double scale = m_config.renderScale;
    const LayoutBlock *dragged = currentBlock(ref);
    if (!dragged)
        return;
    // At scale 2 a delta of 6 pixels is 3 units, added to what earlier moves left over.
    const double travelX = m_horizontalTravel + dx / scale;
    const double travelY = m_verticalTravel + dy / scale;
    // Only the dragged block's position decides the step. The selected blocks all take that same
    // step, which keeps their distances to one another.
    const double stepX = getSnapDelta(dragged->xPos, travelX);
    const double stepY = getSnapDelta(dragged->yPos, travelY);
    // No step yet: the distance is stored and m_pending left as it is, so a press that never
    // reaches a step reports no changed blocks at the release.
    if (stepX == 0.0 && stepY == 0.0) {
        m_horizontalTravel = travelX;
        m_verticalTravel = travelY;
        return;
    }
    // With 7 units travelled and a step of 5, 2 stay for the next move; without them the block
    // would drift away from the pointer.
    m_horizontalTravel = travelX - stepX;
    m_verticalTravel = travelY - stepY;

    // Filled completely before it replaces m_pending, because currentBlock returns pointers into
    // the old map.
    LayoutBlockMap next;
    next.reserve(m_config.selectedElements.size());
    for (const ElementRef &selected : m_config.selectedElements) {
        const LayoutBlock *block = currentBlock(selected);
        if (!block)
            continue;
        LayoutBlock moved = *block;
        moved.xPos += stepX;
        moved.yPos += stepY;
        next.insert(selected, std::move(moved));
    }
    m_pending = std::move(next);
}

void LayoutCanvasState::handleResizeStart(const ElementRef &, ResizeHandleLocation) {}

void LayoutCanvasState::handleResizeHandleDragged(const ElementRef &ref, double dx, double dy,
                                                  ResizeHandleLocation location)
{
    if (!usableScale())
        return;
    const double scale = m_config.renderScale;
    const LayoutBlock *found = currentBlock(ref);
    if (!found)
        return;
    const LayoutBlock before = *found;
    const double dX = dx / scale;
    const double dY = dy / scale;

    const double left = before.xPos;
    const double right = before.xPos + before.width;
    const double top = before.yPos;
    const double bottom = before.yPos + before.height;
    // The test is strict: with left 10 and right 30, a dX of 25 puts the left edge at 35 and
    // crosses, while 20 puts it on 30 and does not.
    const bool leftCrossed = left + dX > right;
    const bool rightCrossed = right + dX < left;
    const bool topCrossed = top + dY > bottom;
    const bool bottomCrossed = bottom + dY < top;

    // Once an edge has crossed its opposite, the drag goes on as the opposite handle although
    // location may still name the one first grabbed.
    const ResizeHandleLocation handle = m_activeHandle.value_or(location);
    const HorizontalEdge xEdge = horizontalEdgeOf(handle);
    const VerticalEdge yEdge = verticalEdgeOf(handle);
    const double travelX = m_horizontalTravel + dX;
    const double travelY = m_verticalTravel + dY;

    // An empty result means the handle has no edge on this axis, which differs from an edge that
    // moved by a step of zero.
    std::optional<LayoutBlock> xResult;
    double stepX = 0.0;
    bool xCrossed = false;
    if (xEdge == HorizontalEdge::left) {
        stepX = getSnapDelta(left, travelX);
        xCrossed = leftCrossed;
        xResult = xCrossed ? applyLeftCrossoverUpdate(before, stepX)
                           : applyLeftNormalUpdate(before, stepX);
    } else if (xEdge == HorizontalEdge::right) {
        stepX = getSnapDelta(right, travelX);
        xCrossed = rightCrossed;
        xResult = xCrossed ? applyRightCrossoverUpdate(before, stepX)
                           : applyRightNormalUpdate(before, stepX);
    }
    std::optional<LayoutBlock> yResult;
    double stepY = 0.0;
    bool yCrossed = false;
    if (yEdge == VerticalEdge::top) {
        stepY = getSnapDelta(top, travelY);
        yCrossed = topCrossed;
        yResult =
            yCrossed ? applyTopCrossoverUpdate(before, stepY) : applyTopNormalUpdate(before, stepY);
    } else if (yEdge == VerticalEdge::bottom) {
        stepY = getSnapDelta(bottom, travelY);
        yCrossed = bottomCrossed;
        yResult = yCrossed ? applyBottomCrossoverUpdate(before, stepY)
                           : applyBottomNormalUpdate(before, stepY);
    }

    const LayoutBlock resized =
        combinedWith(before, xResult ? &*xResult : nullptr, yResult ? &*yResult : nullptr);

    // An axis without an edge in this handle keeps its accumulator, so sideways movement on a top
    // handle does not count.
    if (xResult)
        m_horizontalTravel = travelX - stepX;
    if (yResult)
        m_verticalTravel = travelY - stepY;

    LayoutBlock corrected = resized;
    // The offset goes in before the deltas are taken, so the other selected blocks receive their
    // share of it too.
    const QPointF offset = getRotationOffsetVector(before, resized);
    corrected.xPos += offset.x();
    corrected.yPos += offset.y();
    const BlockDelta delta = getDeltas(corrected, before);

    const bool hasX = xResult.has_value();
    const bool hasY = yResult.has_value();
    // An axis the handle does not move passes no ratio at all; on a moved axis, growth from 100 to
    // 150 passes 1.5.
    auto withChildren = [&](const LayoutBlock &next, const LayoutBlock &old) {
        return copyWithMultiChildUpdates(
            next, hasX ? std::optional(ratioOf(next.width, old.width)) : std::nullopt,
            hasY ? std::optional(ratioOf(next.height, old.height)) : std::nullopt);
    };

    LayoutBlockMap next;
    next.reserve(m_config.selectedElements.size());
    for (const ElementRef &selected : m_config.selectedElements) {
        if (selected == ref) {
            next.insert(selected, withChildren(corrected, before));
            continue;
        }
        const LayoutBlock *other = currentBlock(selected);
        if (!other)
            continue;
        // Position and size changes are both scaled by the other block's extent relative to the
        // dragged one, axis by axis.
        const BlockDelta share = delta.scaled(shareOf(other->width, before.width),
                                              shareOf(other->height, before.height));
        LayoutBlock moved = *other;
        moved.xPos += share.xPos;
        moved.yPos += share.yPos;
        moved.width += share.width;
        moved.height += share.height;
        next.insert(selected, withChildren(moved, *other));
    }
    m_pending = std::move(next);

    switch (handle) {
    case ResizeHandleLocation::topCenter:
    case ResizeHandleLocation::bottomCenter:
        // A handle in the middle of a side can flip on its own axis only, so the other axis's
        // crossing is not consulted; the default case passes both.
        m_activeHandle = yCrossed ? oppositeHandle(handle) : handle;
        break;
    case ResizeHandleLocation::middleLeft:
    case ResizeHandleLocation::middleRight:
        m_activeHandle = xCrossed ? oppositeHandle(handle) : handle;
        break;
    default:
        m_activeHandle = getOpposingResizeHandle(handle, xCrossed, yCrossed);
        break;
    }
}

// Forgets the flipped handle so the next resize starts from its own location. The pending blocks
// stay for handleRootPointerUp to report.
void LayoutCanvasState::handleResizeDone(const ElementRef &)
{
    m_activeHandle.reset();
}

void LayoutCanvasState::handleRotateStart(const ElementRef &ref)
{
    const LayoutBlock *block = m_config.elements.find(ref);
    if (!block)
        block = m_pending.find(ref);
    if (!block) {
        m_rotationAnchor.reset();
        return;
    }
    // Kept in slide units; handleRotate moves this point by each delta and takes the angle from
    // the block's centre to it.
    m_rotationAnchor =
        blockCentre(*block) +
        rotatePoint(QPointF(0.0, block->height / 2.0 + kRotateHandleHeight), block->rotation);
}

void LayoutCanvasState::handleRotate(const ElementRef &ref, double dx, double dy)
{
    if (!m_rotationAnchor || !usableScale())
        return;
    const LayoutBlock *found = currentBlock(ref);
    if (!found)
        return;
    const LayoutBlock dragged = *found;
    const double scale = m_config.renderScale;
    const QPointF anchor = *m_rotationAnchor + QPointF(dx / scale, dy / scale);
    const QPointF centre = blockCentre(dragged);
    const double angle = std::atan2(anchor.y() - centre.y(), anchor.x() - centre.x());
    // Old rotation minus new, hence subtracted below: a dragged block going from 0.2 to 0.5 gives
    // -0.3, and another at 1.0 ends at 1.3.
    const double turn = dragged.rotation - (angle + kHalfPi);

    LayoutBlockMap next;
    next.reserve(m_config.selectedElements.size());
    for (const ElementRef &selected : m_config.selectedElements) {
        const LayoutBlock *block = currentBlock(selected);
        if (!block)
            continue;
        LayoutBlock turned = *block;
        turned.rotation = selected == ref ? angle + kHalfPi : block->rotation - turn;
        next.insert(selected, std::move(turned));
    }
    m_pending = std::move(next);
    // The unrounded point is carried on, so small deltas are not lost between moves.
    m_rotationAnchor = anchor;
}

void LayoutCanvasState::handleRotateDone(const ElementRef &)
{
    m_rotationAnchor.reset();
}

void LayoutCanvasState::handleBackstopPointerDown(bool secondaryButtonAlone,
                                                  const QPointF &globalPosition,
                                                  const QPointF &localPosition)
{
    if (!m_config.interactive)
        return;
    const auto alive = m_alive;
    if (const auto callback = m_config.callbacks.onBackstopPointerDown) {
        callback();
        if (!*alive)
            return;
    }
    if (secondaryButtonAlone) {
        if (const auto callback = m_config.callbacks.onElementSecondaryClick) {
            // An empty ref tells the host that the press hit the background and not a block.
            callback(std::nullopt, globalPosition, localPosition);
            if (!*alive)
                return;
        }
    }
    reportSelection({});
    if (!*alive)
        return;
    m_pending = {};
    placeElement(localPosition);
}

void LayoutCanvasState::handleBackstopPointerMove(const QPointF &localPosition,
                                                  const QPointF &delta)
{
    if (!m_config.interactive || !m_config.allowDragSelection)
        return;
    // The first move only opens the box; hits are looked for from the second one on.
    if (!m_dragSelecting) {
        m_dragSelecting = true;
        m_dragSelected = {};
        m_dragStart = localPosition;
        m_dragEnd = localPosition + delta;
        return;
    }
    m_dragEnd = localPosition;
    if (!usableScale())
        return;
    const double scale = m_config.renderScale;
    // The box is kept in pixels and the blocks in slide units: at scale 2, corners 20,20 and
    // 120,80 test the area from 10,10 to 60,40. Normalizing allows a drag up or to the left.
    m_dragSelected = hitTestSelectionBox(
        m_config.elements, QRectF(m_dragStart / scale, localPosition / scale).normalized());
}

void LayoutCanvasState::handleRootPointerUp(const QPointF &localPosition)
{
    if (!m_config.interactive)
        return;
    const auto alive = m_alive;
    if (!m_pending.empty()) {
        // Taken out and cleared before the call, so a host that reads or configures the canvas
        // from the callback finds the gesture over. From here buildBlocks shows the host's own
        // blocks, so the host has to adopt the changes for them to stay.
        const LayoutBlockMap changed = m_pending;
        m_pending = {};
        m_horizontalTravel = 0.0;
        m_verticalTravel = 0.0;
        if (const auto callback = m_config.callbacks.onElementsChanged) {
            callback(changed);
            if (!*alive)
                return;
        }
    }
    if (m_dragSelecting) {
        finishDragSelection();
        if (!*alive)
            return;
    }
    placeElement(localPosition);
}

void LayoutCanvasState::finishDragSelection()
{
    // The state is reset before the report because the callback may destroy this object. An empty
    // box reports an empty set.
    const OrderedSet<ElementRef> selected = m_dragSelected;
    m_dragSelecting = false;
    m_dragSelected = {};
    m_dragStart = QPointF();
    m_dragEnd = QPointF();
    reportSelection(selected);
}

void LayoutCanvasState::placeElement(const QPointF &localPosition)
{
    // Checked at each call, on a background press and on the release, so a host that clears the
    // flag in the first report gets no second one.
    if (!m_config.isPlacingElement || !usableScale())
        return;
    const double scale = m_config.renderScale;
    if (const auto callback = m_config.callbacks.onPlaceElement)
        callback(localPosition.x() / scale, localPosition.y() / scale);
}

void LayoutCanvasState::cancelGesture()
{
    if (!m_pending.empty()) {
        m_pending = {};
        m_horizontalTravel = 0.0;
        m_verticalTravel = 0.0;
    }
    m_activeHandle.reset();
    m_rotationAnchor.reset();
    m_dragSelecting = false;
    m_dragSelected = {};
    m_dragStart = QPointF();
    m_dragEnd = QPointF();
}

OrderedSet<ElementRef> LayoutCanvasState::hitTestSelectionBox(const LayoutBlockMap &elements,
                                                              const QRectF &box)
{
    OrderedSet<ElementRef> hits;
    // The comparisons below need left before right and top before bottom, which a caller's box
    // need not have.
    const QRectF area = box.normalized();
    for (const auto &entry : elements) {
        const QRectF rect = entry.value->rectangle();
        // Edges that merely touch do not count: a block ending at 10 and a box starting at 10 fail
        // the strict test.
        if (rect.right() > area.left() && area.right() > rect.left() &&
            rect.bottom() > area.top() && area.bottom() > rect.top())
            hits.insert(entry.key);
    }
    return hits;
}

} // namespace tavrel
