/*
 * Drives LayoutCanvasState without widgets, feeding it presses, moves and releases and checking
 * what it reports to its host. A move or resize builds up pending blocks while the configured
 * elements stay as they were; handleRootPointerUp() then hands the result to onElementsChanged.
 * Pointer travel comes in pixels and is divided by the render scale to give slide units, and edges
 * land on a grid of 5. Travel too small for a grid step waits in accumulators. The fixture's
 * configure() installs callbacks that write to a log and to lists of selections and reports, which
 * the tests compare.
 */
#include "core/layout-canvas/block_geometry.h"
#include "core/layout-canvas/layout_canvas_state.h"

#include "canvas_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace tavrel {
namespace {

using test::block;
using test::blocks;
using test::ref;
using test::refs;

// A host that records every report and, like the editor, gives the canvas the new selection.
class CanvasStateTest : public testing::Test
{
protected:
    // Can be called again within a test to begin from new blocks. It replaces the configuration,
    // not gesture state such as stored travel, so tests that reuse the state finish or cancel the
    // gesture first.
    void configure(LayoutBlockMap elements, OrderedSet<ElementRef> selection = {},
                   double scale = 1.0)
    {
        LayoutCanvasViewModel config;
        config.interactive = true;
        config.elements = std::move(elements);
        config.selectedElements = std::move(selection);
        config.renderScale = scale;
        config.allowDragSelection = true;
        // Read here, so a test has to set placing before it calls configure().
        config.isPlacingElement = placing;
        config.callbacks.onSelectedElementsChanged = [this](const OrderedSet<ElementRef> &set) {
            std::string text = "selection:";
            for (const ElementRef &each : set)
                text += " " + each.path();
            log.push_back(text);
            selections.push_back(set);
            // Applies the new selection from inside the callback, so the state must cope with its
            // configuration being replaced while it reports. With followSelection off, the
            // configured selection stays put and each call is judged against the same one.
            if (followSelection) {
                LayoutCanvasViewModel next = state.config();
                next.selectedElements = set;
                state.apply(next);
            }
        };
        config.callbacks.onElementsChanged = [this](const LayoutBlockMap &changed) {
            log.push_back("changed");
            reports.push_back(changed);
        };
        config.callbacks.onPlaceElement = [this](double x, double y) {
            log.push_back("place " + std::to_string(int(x)) + " " + std::to_string(int(y)));
        };
        config.callbacks.onBackstopPointerDown = [this] { log.push_back("backstop"); };
        config.callbacks.onElementSecondaryClick = [this](const std::optional<ElementRef> &r,
                                                          const QPointF &, const QPointF &) {
            log.push_back("secondary " + (r ? r->path() : std::string("none")));
        };
        config.callbacks.onElementDoubleClick = [this](const ElementRef &r) {
            log.push_back("double " + r.path());
        };
        state.apply(std::move(config));
    }

    // A press on the block, moves of (dx, dy) pixels each, and the release.
    void drag(const char *id, std::vector<QPointF> moves)
    {
        state.handleBlockPress(ref(id), false, false, {}, {});
        for (const QPointF &d : moves)
            state.handlePositionChange(ref(id), d.x(), d.y());
        state.handleRootPointerUp({});
    }

    // Uses at() for both lookups, so a report or block that is absent throws instead of being
    // created.
    const LayoutBlock &reported(const char *id, std::size_t report = 0)
    {
        return reports.at(report).at(ref(id));
    }

    LayoutCanvasState state;
    std::vector<std::string> log;
    std::vector<OrderedSet<ElementRef>> selections;
    std::vector<LayoutBlockMap> reports;
    bool followSelection = true;
    bool placing = false;
};

TEST_F(CanvasStateTest, SmallDragsStoreTheirTravelForTheNextGesture)
{
    // Two pixels from 100 give 102, still nearest to 100, so the first release reports nothing and
    // keeps the 2. One more pixel makes 3, and 103 is nearest to 105. Once a release has reported,
    // no travel is left over.
    configure(blocks({block("a", 100, 100, 50, 50)}), refs({"a"}));
    drag("a", {{1, 0}, {1, 0}});
    EXPECT_TRUE(reports.empty());
    EXPECT_DOUBLE_EQ(state.horizontalAccumulator(), 2);
    drag("a", {{1, 0}});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_DOUBLE_EQ(reported("a").xPos, 105);
    EXPECT_DOUBLE_EQ(reported("a").yPos, 100);
    EXPECT_DOUBLE_EQ(state.horizontalAccumulator(), 0);
    EXPECT_TRUE(state.pendingBlocks().empty());
}

TEST_F(CanvasStateTest, MovesLandTheDraggedBlockOnTheGrid)
{
    struct Row
    {
        double x;
        double dx;
        double scale;
        double landed;
    };
    // The travel is divided by the scale, added to x, and the sum rounded to the grid: 101 - 3 =
    // 98 lands on 100, not on 96 as a whole step from 101 would. At scale 2, -6 pixels are -3
    // units, so 97 lands on 95. At 0.5, 1.5 pixels are 3 units, so 103 lands on 105. The tie at
    // 97.5 ends on 100.
    const Row rows[] = {
        {101, -3, 1, 100}, {101, 3, 1, 105}, {100, 3, 1, 105},     {100, -2.5, 1, 100},
        {100, -6, 2, 95},  {100, 6, 2, 105}, {100, 1.5, 0.5, 105}, {100, 1, 0.5, 100},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << " by " << row.dx << " px at " << row.scale);
        reports.clear();
        CanvasStateTest::state.cancelGesture();
        configure(blocks({block("a", row.x, 0, 10, 10)}), refs({"a"}), row.scale);
        state.handleRootPointerUp({}); // clears travel left by a row before
        drag("a", {{row.dx, 0}});
        // A block that stayed put may give no report, so its starting x is used then.
        const double x = reports.empty() ? row.x : reported("a").xPos;
        EXPECT_DOUBLE_EQ(x, row.landed);
        // Reset the travel for the next row.
        if (reports.empty())
            drag("a", {{-row.dx, 0}});
    }
}

TEST_F(CanvasStateTest, OtherSelectedBlocksKeepTheirOffset)
{
    configure(
        blocks({block("a", 101, 0, 10, 10), block("b", 203, 7, 10, 10), block("c", 0, 0, 5, 5)}),
        refs({"a", "b"}));
    // Block a goes from 101 to 98 and lands on 100, a net move of -1. Block b gets that same -1
    // and ends at 202; rounding it by itself would give 200 and change the distance between the
    // two.
    drag("a", {{-3, 0}});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].size(), 2u);
    EXPECT_DOUBLE_EQ(reported("a").xPos, 100);
    EXPECT_DOUBLE_EQ(reported("b").xPos, 202);
    EXPECT_DOUBLE_EQ(reported("b").yPos, 7);
    EXPECT_FALSE(reports[0].contains(ref("c")));
}

TEST_F(CanvasStateTest, PendingBlocksAreShownInPlaceUntilTheRelease)
{
    configure(blocks({block("a", 0, 0, 10, 10), block("b", 50, 0, 10, 10)}), refs({"a"}));
    state.handleBlockPress(ref("a"), false, false, {}, {});
    state.handlePositionChange(ref("a"), 7, 0);
    // The pending version of a takes the place of the configured one under the same key, which
    // keeps the drawing order. Seven units round to 5, visible here while the configuration still
    // says 0.
    const LayoutBlockMap shown = state.buildBlocks();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown.keyAt(0), ref("a"));
    EXPECT_DOUBLE_EQ(shown.valueAt(0).xPos, 5);
    EXPECT_DOUBLE_EQ(state.config().elements.at(ref("a")).xPos, 0);
    EXPECT_TRUE(reports.empty());
    state.handleRootPointerUp({});
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(CanvasStateTest, SelectionRules)
{
    // The host does not follow, so all four calls start from {a}. That is why removing a at the
    // end gives an empty selection although b was added one call earlier.
    followSelection = false;
    configure(blocks({block("a", 0, 0, 10, 10), block("b", 20, 0, 10, 10)}), refs({"a"}));
    state.notifySelection(ref("b"), false);
    state.notifySelection(ref("a"), false); // already selected: nothing
    state.notifySelection(ref("b"), true);  // left Shift adds
    state.notifySelection(ref("a"), true);  // left Shift removes
    EXPECT_EQ(log, (std::vector<std::string>{"selection: b", "selection: a b", "selection:"}));
}

TEST_F(CanvasStateTest, PressOnOneOfASelectionThenDragMovesThemAll)
{
    // Pressing b must not reduce the selection to b alone, or the drag would leave a behind. The 4
    // units take b to 5, and a shifts by the same 5.
    configure(blocks({block("a", 0, 0, 10, 10), block("b", 20, 0, 10, 10)}), refs({"a", "b"}));
    drag("b", {{0, 4}});
    EXPECT_TRUE(selections.empty());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_DOUBLE_EQ(reported("a").yPos, 5);
    EXPECT_DOUBLE_EQ(reported("b").yPos, 5);
}

TEST_F(CanvasStateTest, BackgroundPressOrder)
{
    placing = true;
    configure(blocks({block("a", 0, 0, 10, 10)}), refs({"a"}), 0.5);
    // At scale 0.5 the pixel point (100, 40) is (200, 80) on the slide, and the release at (110,
    // 50) is (220, 100). Placing is reported at both the press and the release, and the press
    // reports it last, after the selection has been cleared.
    state.handleBackstopPointerDown(true, {}, QPointF(100, 40));
    state.handleRootPointerUp(QPointF(110, 50));
    EXPECT_EQ(log, (std::vector<std::string>{"backstop", "secondary none",
                                             "selection:", "place 200 80", "place 220 100"}));
}

TEST_F(CanvasStateTest, SecondaryPressOnABlockSelectsThenReports)
{
    // Nothing is selected at first. The selection is reported before the click, so a host that
    // opens a menu from the click already has the block selected.
    configure(blocks({block("a", 0, 0, 10, 10)}));
    state.handleBlockPress(ref("a"), true, false, {}, {});
    EXPECT_EQ(log, (std::vector<std::string>{"selection: a", "secondary a"}));
}

TEST_F(CanvasStateTest, DragSelectionSelectsOverlappingBlocksAtTheRelease)
{
    // The block "touch" begins at x 100, exactly where the box will end, and stays out: sharing an
    // edge is not overlapping. The centre of "turned" is (10, 160), on the bottom edge of the box,
    // so it overlaps at whatever angle it is turned.
    configure(blocks({block("touch", 100, 0, 10, 10), block("in", 50, 50, 10, 10),
                      block("turned", 0, 150, 20, 20, 0.7)}),
              {}, 0.5);
    state.handleBackstopPointerDown(false, {}, QPointF(0, 0));
    // The fixed corner is where the pointer is at the first move.
    state.handleBackstopPointerMove(QPointF(2, 2), QPointF(2, 2));
    EXPECT_EQ(state.dragStart(), QPointF(2, 2));
    EXPECT_EQ(state.dragEnd(), QPointF(4, 4));
    state.handleBackstopPointerMove(QPointF(50, 80), QPointF(48, 78));
    // Box in slide units: (4, 4) to (100, 160).
    EXPECT_EQ(state.dragSelected(), refs({"in", "turned"}));
    // Blocks under the box are drawn as selected during the drag, though the host hears of them at
    // the release.
    EXPECT_TRUE(state.selectionToDraw().contains(ref("in")));
    // The rectangle is in pixels, from (2, 2) to (50, 80); dividing by 0.5 gives the slide box.
    EXPECT_EQ(state.dragSelectionRect(), QRectF(2, 2, 48, 78));
    state.handleRootPointerUp({});
    EXPECT_EQ(log, (std::vector<std::string>{"backstop", "selection:", "selection: in turned"}));
    EXPECT_FALSE(state.isDragSelecting());
    EXPECT_EQ(state.dragStart(), QPointF());
}

TEST_F(CanvasStateTest, NoDragSelectionWhenNotAllowed)
{
    // configure() allows drag selection, so the test switches it off in a copy of the
    // configuration and applies that. The press is still reported and clears the selection; the
    // moves have no effect.
    configure(blocks({block("a", 10, 10, 10, 10)}));
    LayoutCanvasViewModel config = state.config();
    config.allowDragSelection = false;
    state.apply(config);
    state.handleBackstopPointerDown(false, {}, {});
    state.handleBackstopPointerMove(QPointF(1, 1), QPointF(1, 1));
    state.handleBackstopPointerMove(QPointF(100, 100), QPointF(99, 99));
    state.handleRootPointerUp({});
    EXPECT_FALSE(state.isDragSelecting());
    EXPECT_EQ(log, (std::vector<std::string>{"backstop", "selection:"}));
}

TEST_F(CanvasStateTest, MissingCallbacksAreSkipped)
{
    configure(blocks({block("a", 0, 0, 10, 10)}), refs({"a"}));
    LayoutCanvasViewModel config = state.config();
    // With every callback empty, the calls below go through presses, double click, drag, placing
    // and box selection. Gestures must still finish and clear their state although nobody receives
    // the result.
    config.callbacks = {};
    config.isPlacingElement = true;
    state.apply(config);
    state.handleBlockPress(ref("a"), true, true, {}, {});
    state.handleBlockDoubleTap(ref("a"));
    state.handlePositionChange(ref("a"), 10, 0);
    state.handleRootPointerUp({});
    EXPECT_TRUE(state.pendingBlocks().empty());
    state.handleBackstopPointerDown(true, {}, {});
    state.handleBackstopPointerMove({1, 1}, {1, 1});
    state.handleBackstopPointerMove({50, 50}, {49, 49});
    state.handleRootPointerUp({});
    EXPECT_FALSE(state.isDragSelecting());
    EXPECT_TRUE(log.empty());
}

TEST_F(CanvasStateTest, ACutOffGestureReportsNothing)
{
    configure(blocks({block("a", 0, 0, 10, 10)}), refs({"a"}));
    state.handleBlockPress(ref("a"), false, false, {}, {});
    // Twelve units leave a pending move to 10, so there is something for the cancel to discard.
    // The release that follows finds no gesture, and the accumulator is back at 0.
    state.handlePositionChange(ref("a"), 12, 0);
    ASSERT_FALSE(state.pendingBlocks().empty());
    state.cancelGesture();
    state.handleRootPointerUp({});
    EXPECT_TRUE(reports.empty());
    EXPECT_DOUBLE_EQ(state.horizontalAccumulator(), 0);

    state.handleResizeHandleDragged(ref("a"), 20, 0, ResizeHandleLocation::middleRight);
    state.cancelGesture();
    EXPECT_FALSE(state.activeHandle());

    state.handleBackstopPointerDown(false, {}, {});
    state.handleBackstopPointerMove({1, 1}, {1, 1});
    state.handleBackstopPointerMove({50, 50}, {49, 49});
    state.cancelGesture();
    // The press on the background has already logged its own entries; they are removed so that the
    // check sees the release alone.
    log.clear();
    state.handleRootPointerUp({});
    EXPECT_TRUE(log.empty());
}

TEST_F(CanvasStateTest, ACallbackMayDestroyTheState)
{
    auto owned = std::make_unique<LayoutCanvasState>();
    LayoutCanvasViewModel config;
    config.interactive = true;
    config.isPlacingElement = true;
    int placed = 0;
    // This callback runs first during the press and destroys the state that is calling it. The
    // state has to notice and return without touching its members; placing would come later in the
    // same press, so placed staying 0 shows that it stopped.
    config.callbacks.onBackstopPointerDown = [&] { owned.reset(); };
    config.callbacks.onPlaceElement = [&](double, double) { ++placed; };
    owned->apply(config);
    owned->handleBackstopPointerDown(false, {}, {});
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(placed, 0);
}

// ---- resizing

struct ResizeCase
{
    ResizeHandleLocation handle;
    double dx;
    double dy;
};

// The point of the unrotated box that a handle leaves in place: the opposite corner, or the
// middle of the opposite edge.
QPointF fixedPoint(const LayoutBlock &b, ResizeHandleLocation handle)
{
    const QRectF r = b.rectangle();
    double x = r.center().x();
    double y = r.center().y();
    switch (horizontalEdgeOf(handle)) {
    case HorizontalEdge::left:
        x = r.right();
        break;
    case HorizontalEdge::right:
        x = r.left();
        break;
    case HorizontalEdge::none:
        break;
    }
    switch (verticalEdgeOf(handle)) {
    case VerticalEdge::top:
        y = r.bottom();
        break;
    case VerticalEdge::bottom:
        y = r.top();
        break;
    case VerticalEdge::none:
        break;
    }
    return QPointF(x, y);
}

TEST_F(CanvasStateTest, ResizingKeepsTheOppositeSideFixedAtEveryRotationAndScale)
{
    const double rotations[] = {0.0, std::numbers::pi / 6, std::numbers::pi / 2};
    const double scales[] = {0.5, 1.0, 2.0};
    for (ResizeHandleLocation handle : kAllResizeHandles) {
        for (double rotation : rotations) {
            for (double scale : scales) {
                SCOPED_TRACE(testing::Message()
                             << toString(handle) << " at " << rotation << " rad, scale " << scale);
                reports.clear();
                state.cancelGesture();
                configure(blocks({block("a", 300, 200, 200, 100, rotation)}), refs({"a"}), scale);
                // Copied before the gesture, since the fixed point has to be compared with the
                // block as it was.
                const LayoutBlock before = state.config().elements.at(ref("a"));
                // 17 units outwards on both axes, in pixels along the block's own axes.
                const double outX = horizontalEdgeOf(handle) == HorizontalEdge::left ? -1 : 1;
                const double outY = verticalEdgeOf(handle) == VerticalEdge::top ? -1 : 1;
                state.handleResizeStart(ref("a"), handle);
                // Seventeen separate steps of one unit, most of them too small to reach a grid
                // line, so the result depends on the travel being stored between calls.
                for (int i = 0; i < 17; ++i)
                    state.handleResizeHandleDragged(ref("a"), outX * scale, outY * scale, handle);
                state.handleResizeDone(ref("a"));
                state.handleRootPointerUp({});
                ASSERT_EQ(reports.size(), 1u);
                const LayoutBlock after = reported("a");

                // A block turns about its centre, and resizing shifts that centre. Keeping the
                // unrotated corner alone would therefore make a turned block drift, so both points
                // are compared on the slide.
                const QPointF was = blockToSlide(before, fixedPoint(before, handle));
                const QPointF is = blockToSlide(after, fixedPoint(after, handle));
                EXPECT_NEAR(is.x(), was.x(), 1e-9);
                EXPECT_NEAR(is.y(), was.y(), 1e-9);
                // Unrotated, the right edge goes from 500 to 517 and lands on 515, so the width is
                // 215; a left edge goes from 300 to 283 and lands on 285, which gives 215 too. In
                // height, 300 + 17 = 317 lands on 315, hence 115. An axis the handle has no edge
                // on keeps its size.
                const double expectedWidth =
                    horizontalEdgeOf(handle) == HorizontalEdge::none ? 200 : 215;
                const double expectedHeight =
                    verticalEdgeOf(handle) == VerticalEdge::none ? 100 : 115;
                // The correction moves a turned block off the grid, so the edges that snap
                // to it do not move by exactly the travel.
                const double tolerance = rotation == 0.0 ? 1e-9 : kSnapStep;
                EXPECT_NEAR(after.width, expectedWidth, tolerance);
                EXPECT_NEAR(after.height, expectedHeight, tolerance);
                EXPECT_DOUBLE_EQ(after.rotation, rotation);
            }
        }
    }
}

TEST_F(CanvasStateTest, ResizeStepsOnTheGrid)
{
    configure(blocks({block("a", 100, 0, 200, 50)}), refs({"a"}));
    // The right edge at 300 moves to 303 and snaps to 305. It went 2 further than the pointer, so
    // the accumulator holds 3 - 5 = -2, which the next move has to make up first.
    state.handleResizeHandleDragged(ref("a"), 3, 0, ResizeHandleLocation::middleRight);
    EXPECT_DOUBLE_EQ(state.pendingBlocks().at(ref("a")).width, 205);
    EXPECT_DOUBLE_EQ(state.horizontalAccumulator(), -2);
    EXPECT_EQ(state.activeHandle(), ResizeHandleLocation::middleRight);
    state.handleResizeDone(ref("a"));
    // Ends the gesture so that the -2 is not carried into the next resize.
    state.handleRootPointerUp({});

    reports.clear();
    configure(blocks({block("a", 100, 0, 200, 50)}), refs({"a"}));
    // The left edge goes to 97 and snaps to 95; the right edge stays at 300, so the width grows by
    // the same 5.
    state.handleResizeHandleDragged(ref("a"), -3, 0, ResizeHandleLocation::middleLeft);
    EXPECT_DOUBLE_EQ(state.pendingBlocks().at(ref("a")).xPos, 95);
    EXPECT_DOUBLE_EQ(state.pendingBlocks().at(ref("a")).width, 205);
    state.handleRootPointerUp({});

    configure(blocks({block("a", 101, 0, 200, 50)}), refs({"a"}));
    // The edge itself is snapped, not the size: 101 - 3 = 98 lands on 100, and with the right edge
    // still at 301 the width becomes 201.
    state.handleResizeHandleDragged(ref("a"), -3, 0, ResizeHandleLocation::middleLeft);
    EXPECT_DOUBLE_EQ(state.pendingBlocks().at(ref("a")).xPos, 100);
    EXPECT_DOUBLE_EQ(state.pendingBlocks().at(ref("a")).width, 201);
    // A vertical move on a side handle is dropped.
    state.handleResizeHandleDragged(ref("a"), 0, 30, ResizeHandleLocation::middleLeft);
    EXPECT_DOUBLE_EQ(state.pendingBlocks().at(ref("a")).height, 50);
    EXPECT_DOUBLE_EQ(state.verticalAccumulator(), 0);
}

TEST_F(CanvasStateTest, AnEdgeDraggedPastTheOtherSwitchesTheHandle)
{
    configure(blocks({block("a", 100, 0, 10, 50)}), refs({"a"}));
    // The right edge goes from 110 to 95, beyond the left edge at 100. The old left edge becomes
    // the right one, giving x 95 and width 5, and the active handle changes sides to match.
    state.handleResizeHandleDragged(ref("a"), -15, 0, ResizeHandleLocation::middleRight);
    const LayoutBlock &b = state.pendingBlocks().at(ref("a"));
    EXPECT_DOUBLE_EQ(b.xPos, 95);
    EXPECT_DOUBLE_EQ(b.width, 5);
    EXPECT_EQ(state.activeHandle(), ResizeHandleLocation::middleLeft);
    state.handleResizeDone(ref("a"));
    EXPECT_FALSE(state.activeHandle());
}

TEST_F(CanvasStateTest, ABottomHandleDraggedUpThroughTheTop)
{
    configure(blocks({block("a", 0, 100, 10, 5)}), refs({"a"}));
    // The bottom edge at 105 goes to 102 and snaps to 100, which leaves a height of 0. A height of
    // 0 does not switch the handle yet; the next pixel upwards does.
    for (int i = 0; i < 3; ++i)
        state.handleResizeHandleDragged(ref("a"), 0, -1, ResizeHandleLocation::bottomCenter);
    EXPECT_DOUBLE_EQ(state.pendingBlocks().at(ref("a")).height, 0);
    EXPECT_EQ(state.activeHandle(), ResizeHandleLocation::bottomCenter);
    state.handleResizeHandleDragged(ref("a"), 0, -1, ResizeHandleLocation::bottomCenter);
    EXPECT_EQ(state.activeHandle(), ResizeHandleLocation::topCenter);
    // The caller keeps naming the handle it pressed, so the state must go by its own active one.
    // Ten pixels in total bring the dragged edge from 105 to 95, while the old top at 100 is now
    // the bottom.
    for (int i = 0; i < 6; ++i)
        state.handleResizeHandleDragged(ref("a"), 0, -1, ResizeHandleLocation::bottomCenter);
    const LayoutBlock &b = state.pendingBlocks().at(ref("a"));
    EXPECT_DOUBLE_EQ(b.yPos, 95);
    EXPECT_DOUBLE_EQ(b.height, 5);
}

TEST_F(CanvasStateTest, OtherSelectedBlocksResizeInProportion)
{
    configure(blocks({block("a", 0, 0, 100, 20), block("b", 300, 40, 50, 20)}), refs({"a", "b"}));
    // Block a grows from 100 to 110, a factor of 1.1, so b goes from 50 to 55. With the right
    // handle b keeps its left edge at 300.
    state.handleResizeHandleDragged(ref("a"), 10, 0, ResizeHandleLocation::middleRight);
    EXPECT_DOUBLE_EQ(state.pendingBlocks().at(ref("b")).width, 55);
    EXPECT_DOUBLE_EQ(state.pendingBlocks().at(ref("b")).xPos, 300);
    state.handleResizeDone(ref("a"));
    state.handleRootPointerUp({});

    configure(blocks({block("a", 0, 0, 100, 20), block("b", 300, 40, 50, 20)}), refs({"a", "b"}));
    // With the left handle the right edge of b is kept instead: 350 - 55 = 295.
    state.handleResizeHandleDragged(ref("a"), -10, 0, ResizeHandleLocation::middleLeft);
    EXPECT_DOUBLE_EQ(state.pendingBlocks().at(ref("b")).width, 55);
    EXPECT_DOUBLE_EQ(state.pendingBlocks().at(ref("b")).xPos, 295);
}

TEST_F(CanvasStateTest, ResizingAGroupScalesItsChildren)
{
    MultiChildCanvasItem group;
    group.blocks = {block("g/a", 10, 10, 20, 20)};
    LayoutBlock g = block("g", 0, 0, 100, 100);
    g.child = makeView(group);
    configure(blocks({g}), refs({"g"}));
    // Fifty steps take the width from 100 to 150. The child scales by 1.5 along x in both position
    // and size, 10 to 15 and 20 to 30, and is unchanged along y.
    for (int i = 0; i < 50; ++i)
        state.handleResizeHandleDragged(ref("g"), 1, 0, ResizeHandleLocation::middleRight);
    state.handleRootPointerUp({});
    const LayoutBlock &after = reported("g");
    EXPECT_DOUBLE_EQ(after.width, 150);
    const LayoutBlock &child = after.child->as<MultiChildCanvasItem>()->blocks.at(0);
    EXPECT_DOUBLE_EQ(child.xPos, 15);
    EXPECT_DOUBLE_EQ(child.width, 30);
    EXPECT_DOUBLE_EQ(child.yPos, 10);
    EXPECT_DOUBLE_EQ(child.height, 20);
}

TEST_F(CanvasStateTest, ZeroExtentsNeverGiveNaN)
{
    MultiChildCanvasItem group;
    group.blocks = {block("g/a", 10, 10, 20, 20)};
    LayoutBlock g = block("g", 200, 0, 0, 0);
    g.child = makeView(group);
    // A proportional resize divides by the old extent, and here a has no width while g and c have
    // no extent at all. The two moves first enlarge a, then pull its corner back past both
    // opposite edges.
    configure(blocks({block("a", 0, 0, 0, 50), g, block("c", 400, 0, 0, 0)}),
              refs({"a", "g", "c"}));
    state.handleResizeHandleDragged(ref("a"), 12, 12, ResizeHandleLocation::bottomRight);
    state.handleResizeHandleDragged(ref("a"), -30, -80, ResizeHandleLocation::bottomRight);
    state.handleRootPointerUp({});
    ASSERT_EQ(reports.size(), 1u);
    for (const auto &entry : reports[0]) {
        SCOPED_TRACE(entry.key.path());
        const LayoutBlock &b = *entry.value;
        EXPECT_TRUE(std::isfinite(b.xPos) && std::isfinite(b.yPos) && std::isfinite(b.width) &&
                    std::isfinite(b.height));
        // Checks the children as well, because a factor that is not finite would be passed on to
        // them.
        if (const auto *children = b.child->as<MultiChildCanvasItem>()) {
            for (const LayoutBlock &child : children->blocks)
                EXPECT_TRUE(std::isfinite(child.xPos) && std::isfinite(child.width) &&
                            std::isfinite(child.yPos) && std::isfinite(child.height));
        }
    }
    // The others had no extent to share the change by and kept their size.
    EXPECT_DOUBLE_EQ(reported("c").width, 0);
}

TEST_F(CanvasStateTest, AResizeReportsEvenWithoutAStep)
{
    configure(blocks({block("a", 0, 0, 10, 10), block("b", 50, 0, 10, 10)}), refs({"a", "b"}));
    // One unit is too little for a grid step, so the size stays 10. Unlike a drag of the same
    // length, the release still reports, with both selected blocks.
    state.handleResizeHandleDragged(ref("a"), 1, 0, ResizeHandleLocation::middleRight);
    state.handleRootPointerUp({});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].size(), 2u);
    EXPECT_DOUBLE_EQ(reported("a").width, 10);
}

// ---- rotating

TEST_F(CanvasStateTest, RotationFollowsTheAnchor)
{
    configure(blocks({block("a", 0, 0, 100, 100), block("b", 300, 0, 10, 10, 0.2)}),
              refs({"a", "b"}), 2.0);
    // The anchor is 44 slide units above the middle of the top edge, (50, 0 - 44), whatever the
    // scale. It is 94 from the centre, hence 94 units each way below, doubled to pixels at scale
    // 2.
    state.handleRotateStart(ref("a"));
    ASSERT_TRUE(state.rotationAnchor());
    EXPECT_NEAR(state.rotationAnchor()->x(), 50, 1e-9);
    EXPECT_NEAR(state.rotationAnchor()->y(), -44, 1e-9);
    // Anchor from (50, -44) to (144, 50): straight right of the centre (50, 50).
    state.handleRotate(ref("a"), 94 * 2, 94 * 2);
    EXPECT_NEAR(state.pendingBlocks().at(ref("a")).rotation, std::numbers::pi / 2, 1e-12);
    // Block b turns by the same angle as a, added to the 0.2 it had.
    EXPECT_NEAR(state.pendingBlocks().at(ref("b")).rotation, 0.2 + std::numbers::pi / 2, 1e-12);
    // Ending the rotation drops the anchor but keeps the pending blocks, which wait for the
    // pointer release to be reported.
    state.handleRotateDone(ref("a"));
    EXPECT_FALSE(state.rotationAnchor());
    EXPECT_EQ(state.pendingBlocks().size(), 2u);
    state.handleRootPointerUp({});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NEAR(reported("a").rotation, std::numbers::pi / 2, 1e-12);
}

TEST_F(CanvasStateTest, RotationAnchorTurnsWithTheBlock)
{
    configure(blocks({block("a", 0, 0, 100, 60, std::numbers::pi / 2)}), refs({"a"}));
    state.handleRotateStart(ref("a"));
    ASSERT_TRUE(state.rotationAnchor());
    // The distance from the centre (50, 30) is half the height plus 44, so 74. After a quarter
    // turn "up" points right, which puts the anchor at (124, 30).
    EXPECT_NEAR(state.rotationAnchor()->x(), 50 + 30 + 44, 1e-9);
    EXPECT_NEAR(state.rotationAnchor()->y(), 30, 1e-9);
    EXPECT_FALSE(state.activeHandle());
}

} // namespace
} // namespace tavrel
