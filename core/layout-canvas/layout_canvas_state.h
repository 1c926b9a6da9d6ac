#pragma once

#include "core/elements/element_ref.h"
#include "core/layout-canvas/canvas_enums.h"
#include "core/models/ordered_set.h"
#include "core/rendering/layout_block.h"

#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace tavrel {

// What the canvas hands its host. Every callback may be left out; the canvas then skips that
// report. A callback may give the canvas a new configuration before it returns.
struct LayoutCanvasCallbacks
{
    // A new selection, a newly made set each time.
    std::function<void(const OrderedSet<ElementRef> &)> onSelectedElementsChanged;
    // The blocks changed by a finished gesture, once, at the release.
    std::function<void(const LayoutBlockMap &)> onElementsChanged;
    // Where a new element is to be placed, slide units.
    std::function<void(double x, double y)> onPlaceElement;
    std::function<void(const ElementRef &)> onElementDoubleClick;
    // A press with the secondary button alone: the block's ref (none on the background), the
    // global position and the position local to the block (the canvas for the background).
    std::function<void(const std::optional<ElementRef> &, const QPointF &global,
                       const QPointF &local)>
        onElementSecondaryClick;
    // First thing on every press on the background.
    std::function<void()> onBackstopPointerDown;
};

// What the host gives the canvas.
struct LayoutCanvasViewModel
{
    // The canvas takes the pointer; otherwise it is a still drawing.
    bool interactive = false;
    bool showGrid = false;
    bool clipContents = true;
    // In stacking order, the first lowest; slide units.
    LayoutBlockMap elements;
    OrderedSet<ElementRef> selectedElements;
    // The empty ref: none open.
    ElementRef openElementId;
    // Screen pixels per slide unit.
    double renderScale = 1.0;
    bool isPlacingElement = false;
    bool allowDragSelection = true;
    LayoutCanvasCallbacks callbacks;
};

// The gesture logic of the layout canvas, without widgets: selection by press and by drag box,
// moves and resizes on the 5-unit grid, rotation. It never changes the host's blocks; the
// gesture's result (the pending blocks) is shown in their place and handed to the host at the
// release. Pointer positions and deltas are in pixels of the canvas, blocks in slide units.
class LayoutCanvasState final
{
public:
    LayoutCanvasState();
    ~LayoutCanvasState();
    LayoutCanvasState(const LayoutCanvasState &) = delete;
    LayoutCanvasState &operator=(const LayoutCanvasState &) = delete;

    // A gesture in progress survives a new configuration.
    void apply(LayoutCanvasViewModel config);
    const LayoutCanvasViewModel &config() const { return m_config; }

    // The host's blocks in their order with the pending ones in their place; a pending block the
    // host lacks comes last.
    LayoutBlockMap buildBlocks() const;
    // The host's selection together with the blocks inside the drag-selection box.
    OrderedSet<ElementRef> selectionToDraw() const;
    // The drag-selection box, pixels; empty when none is drawn.
    QRectF dragSelectionRect() const;

    // A press on a block: the selection rule, and for the secondary button alone the secondary
    // click report after it.
    void handleBlockPress(const ElementRef &ref, bool secondaryButtonAlone, bool leftShiftHeld,
                          const QPointF &globalPosition, const QPointF &localPosition);
    // With the left Shift key held a press toggles the block in the selection; without it, an
    // unselected block becomes the selection and a selected one reports nothing.
    void notifySelection(const ElementRef &ref, bool leftShiftHeld);
    void handleBlockDoubleTap(const ElementRef &ref);
    // One move of a pressed block, pixels in the canvas's orientation.
    void handlePositionChange(const ElementRef &ref, double dx, double dy);

    void handleResizeStart(const ElementRef &ref, ResizeHandleLocation location);
    // dx, dy: pixels along the block's unrotated axes.
    void handleResizeHandleDragged(const ElementRef &ref, double dx, double dy,
                                   ResizeHandleLocation location);
    void handleResizeDone(const ElementRef &ref);
    void handleRotateStart(const ElementRef &ref);
    // dx, dy: pixels on the canvas, not turned with the block.
    void handleRotate(const ElementRef &ref, double dx, double dy);
    void handleRotateDone(const ElementRef &ref);

    void handleBackstopPointerDown(bool secondaryButtonAlone, const QPointF &globalPosition,
                                   const QPointF &localPosition);
    // A move of a press that began on the background: position and delta, pixels.
    void handleBackstopPointerMove(const QPointF &localPosition, const QPointF &delta);
    // Any release over the canvas, after the handler of what lies under the pointer.
    void handleRootPointerUp(const QPointF &localPosition);

    // A gesture cut off before its release (the pointer taken by a popup, the window losing
    // focus): everything it held is dropped and nothing is reported.
    void cancelGesture();

    const LayoutBlockMap &pendingBlocks() const { return m_pending; }
    std::optional<ResizeHandleLocation> activeHandle() const { return m_activeHandle; }
    std::optional<QPointF> rotationAnchor() const { return m_rotationAnchor; }
    bool isDragSelecting() const { return m_dragSelecting; }
    QPointF dragStart() const { return m_dragStart; }
    QPointF dragEnd() const { return m_dragEnd; }
    const OrderedSet<ElementRef> &dragSelected() const { return m_dragSelected; }
    double horizontalAccumulator() const { return m_horizontalTravel; }
    double verticalAccumulator() const { return m_verticalTravel; }

    // The blocks whose unrotated box overlaps the box (slide units) with a positive area.
    static OrderedSet<ElementRef> hitTestSelectionBox(const LayoutBlockMap &elements,
                                                      const QRectF &box);

private:
    const LayoutBlock *currentBlock(const ElementRef &ref) const;
    bool usableScale() const;
    void placeElement(const QPointF &localPosition);
    void reportSelection(const OrderedSet<ElementRef> &selection);
    void finishDragSelection();

    LayoutCanvasViewModel m_config;
    LayoutBlockMap m_pending;
    std::optional<ResizeHandleLocation> m_activeHandle;
    std::optional<QPointF> m_rotationAnchor;
    bool m_dragSelecting = false;
    QPointF m_dragStart;
    QPointF m_dragEnd;
    OrderedSet<ElementRef> m_dragSelected;
    double m_horizontalTravel = 0.0;
    double m_verticalTravel = 0.0;
    // Set to false when the state goes away, so a callback that destroys the canvas stops the
    // rest of a handler.
    std::shared_ptr<bool> m_alive;
};

} // namespace tavrel
