/*
 * Sends Qt mouse, key and window events to a LayoutCanvas and checks both what it reports and what
 * it paints. The fixture stands in for the host: show() fills one view model and hooks up
 * callbacks that note the reports in log, and the two for selection and changed blocks also write
 * the result into config and apply it again. A later press in the same test therefore meets the
 * state the earlier one left. Painting tests either sample single pixels or compare a canvas in
 * the middle of a drag with one built afresh from the same blocks, within a small tolerance.
 */
#include "core/layout-canvas/block_geometry.h"
#include "core/layout-canvas/layout_canvas.h"
#include "core/layout-canvas/overflow_marks.h"

#include "canvas_test_support.h"
#include "support/image_difference.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPicture>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace tavrel {
namespace {

using test::worstDifference;

using test::block;
using test::blocks;
using test::ref;
using test::refs;

// A host like the editor: it keeps the selection and the blocks, takes the canvas's reports and
// gives the canvas the result, as the store would.
class CanvasWidgetTest : public testing::Test
{
protected:
    // The size matters to the pixel tests: the grid's centre column at x 240 and the 960 by 640
    // picture at ratio 2 both follow from 480 by 320. Tests that need more room resize before
    // show().
    void SetUp() override
    {
        canvas = std::make_unique<LayoutCanvas>();
        canvas->resize(480, 320);
    }

    // Replaces the blocks, selection, scale and callbacks but leaves the other fields of config
    // alone, so showGrid and openElementId can be set beforehand. Calling it again within a test
    // swaps the content of the same canvas; log and reports are not cleared.
    void show(LayoutBlockMap elements, OrderedSet<ElementRef> selection = {}, double scale = 1.0)
    {
        config.interactive = true;
        config.clipContents = true;
        config.allowDragSelection = true;
        config.elements = std::move(elements);
        config.selectedElements = std::move(selection);
        config.renderScale = scale;
        // Runs inside the canvas's own event handling and applies a new view model from there, so
        // apply() has to cope with being called in the middle of a press or release.
        config.callbacks.onSelectedElementsChanged = [this](const OrderedSet<ElementRef> &set) {
            std::string text = "selection:";
            for (const ElementRef &each : set)
                text += " " + each.path();
            log.push_back(text);
            // The reported set becomes the host's selection before the canvas is given it back. A
            // second click on the same block then finds it selected already, which the tests for
            // plain clicks and double clicks count on.
            config.selectedElements = set;
            canvas->apply(config);
        };
        // The map holds just the blocks that changed. They are merged by key into config.elements,
        // so blocks the gesture did not touch stay as they were.
        config.callbacks.onElementsChanged = [this](const LayoutBlockMap &changed) {
            log.push_back("changed");
            reports.push_back(changed);
            for (const auto &entry : changed)
                config.elements.insertPtr(entry.key, entry.value);
            canvas->apply(config);
        };
        config.callbacks.onElementDoubleClick = [this](const ElementRef &r) {
            log.push_back("double " + r.path());
        };
        // Notes the second point, cut to whole numbers, and passes over the first. The second
        // counts canvas pixels from the block's corner: at scale 0.5 a press at (60, 70) on a
        // block at (100, 100) gives 60 - 50 and 70 - 50, so "10,20".
        config.callbacks.onElementSecondaryClick = [this](const std::optional<ElementRef> &r,
                                                          const QPointF &, const QPointF &local) {
            log.push_back("secondary " + (r ? r->path() : std::string("none")) + " at " +
                          std::to_string(int(local.x())) + "," + std::to_string(int(local.y())));
        };
        config.callbacks.onBackstopPointerDown = [this] { log.push_back("backstop"); };
        config.callbacks.onPlaceElement = [this](double x, double y) {
            log.push_back("place " + std::to_string(int(x)) + " " + std::to_string(int(y)));
        };
        // Applied before the window is shown, so the first paint already has the blocks.
        canvas->apply(config);
        canvas->show();
        // A failure here returns from show() but not from the test that called it; the lines after
        // the call still run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
    }

    // A drag with the left button in small steps, as a hand makes it.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        // With from (75, 75) and to (135, 75) the moves go to x 81, 87 and so on up to 135.
        // Multiplying by i before dividing keeps rounding errors from adding up, and the last move
        // lands exactly on the release point.
        QTest::mousePress(canvas.get(), Qt::LeftButton, modifiers, from);
        const int steps = 10;
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(canvas.get(), from + (to - from) * i / steps);
        QTest::mouseRelease(canvas.get(), Qt::LeftButton, modifiers, to);
    }

    // Takes a point in slide units as if the block were not turned, turns it with the block and
    // scales it to canvas pixels. It reads config.renderScale, so show() must come first, and it
    // rounds to a whole pixel, which can shift the point by up to half a pixel either way.
    QPoint screenPoint(const LayoutBlock &b, QPointF blockPoint) const
    {
        const QPointF slide = blockToSlide(b, blockPoint);
        return (slide * config.renderScale).toPoint();
    }

    const LayoutBlock &reported(const char *id, std::size_t report = 0)
    {
        // at() throws when the report is missing, so a gesture that reported nothing fails the
        // test instead of reading past the end of the vector.
        return reports.at(report).at(ref(id));
    }

    // A canvas of the same size that paints the current blocks from scratch, with no callbacks.
    std::unique_ptr<LayoutCanvas> paintedAfresh() const
    {
        auto fresh = std::make_unique<LayoutCanvas>();
        fresh->resize(canvas->size());
        LayoutCanvasViewModel freshConfig = config;
        // Taken from the canvas's state rather than from config: in the middle of a drag config
        // still has the old places, while the state also knows the pending ones.
        freshConfig.elements = canvas->state().buildBlocks();
        // Without this the second canvas would hold callbacks that write into this fixture's log
        // and config.
        freshConfig.callbacks = {};
        fresh->apply(freshConfig);
        return fresh;
    }

    std::unique_ptr<LayoutCanvas> canvas;
    // The host's side of the truth: what was last shown plus what the callbacks merged in. A test
    // may change a field and apply it again by hand.
    LayoutCanvasViewModel config;
    // One line for each callback in the order they came, so a comparison with a whole list also
    // proves that nothing else was reported in between.
    std::vector<std::string> log;
    // The changed blocks of each onElementsChanged call, oldest first; reported() looks them up.
    std::vector<LayoutBlockMap> reports;
};

// Checks that the press reports the selection and the whole drag reports the blocks once, although
// the pointer moved ten times on the way.
TEST_F(CanvasWidgetTest, PressSelectsAndADragMovesOnTheGrid)
{
    // At scale 0.5 the press at pixel (75, 75) is the slide point (150, 150), inside block a and
    // clear of b.
    show(blocks({block("a", 101, 100, 100, 100), block("b", 400, 300, 50, 50)}), {}, 0.5);
    // 60 pixels right are 120 units: from x 101 to 221, on the grid at 220.
    drag(QPoint(75, 75), QPoint(135, 75));
    EXPECT_EQ(log, (std::vector<std::string>{"selection: a", "changed"}));
    // Stops the test before reports[0] would index an empty vector.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].size(), 1u);
    EXPECT_DOUBLE_EQ(reported("a").xPos, 220);
    EXPECT_DOUBLE_EQ(reported("a").yPos, 100);
    // Once the host has taken the result, no pending copy may remain that would be drawn over the
    // host's own block.
    EXPECT_TRUE(canvas->state().pendingBlocks().empty());
}

// The second click falls on a block that is the whole selection already, so it adds no line to the
// log, and neither click may count as a drag.
TEST_F(CanvasWidgetTest, AClickWithoutMovementReportsOnlyTheSelection)
{
    show(blocks({block("a", 100, 100, 100, 100)}));
    QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, QPoint(150, 150));
    QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, QPoint(160, 150));
    EXPECT_EQ(log, (std::vector<std::string>{"selection: a"}));
}

// With the left Shift a click toggles: from {a}, b is added, then a is taken out. With the right
// one, a click on a turns {b} into {a} and a click on b turns that into {b}, so the old selection
// is replaced here.
TEST_F(CanvasWidgetTest, ShiftKeysSelectByTheirSide)
{
    show(blocks({block("a", 0, 0, 50, 50), block("b", 100, 0, 50, 50)}), refs({"a"}));
    // A Shift without a side known counts as the left one.
    QTest::keyPress(canvas.get(), Qt::Key_Shift);
    QTest::mouseClick(canvas.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(120, 20));
    QTest::mouseClick(canvas.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 20));
    QTest::keyRelease(canvas.get(), Qt::Key_Shift);
    EXPECT_EQ(log, (std::vector<std::string>{"selection: a b", "selection: b"}));

    // Clears the log alone. The selection is still {b} from the first half, and that is where the
    // second half starts.
    log.clear();
    // The right Shift key, as X11 reports it.
    QKeyEvent rightDown(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, 62, 0xffe2, 0);
    // The key event is built by hand because QTest::keyPress has no arguments for the native scan
    // code and native virtual key, which are what tell the right Shift from the left.
    QApplication::sendEvent(canvas.get(), &rightDown);
    QTest::mouseClick(canvas.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 20));
    QTest::mouseClick(canvas.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(120, 20));
    QKeyEvent rightUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, 62, 0xffe2, 0);
    QApplication::sendEvent(canvas.get(), &rightUp);
    EXPECT_EQ(log, (std::vector<std::string>{"selection: a", "selection: b"}));
}

// Resizing a turned block has to move xPos and yPos as well as the size, or the corner opposite
// the handle would wander across the slide.
TEST_F(CanvasWidgetTest, ResizingATurnedBlockByItsHandleKeepsTheOppositeCorner)
{
    const LayoutBlock b = block("a", 200, 150, 200, 100, std::numbers::pi / 6);
    show(blocks({b}), refs({"a"}), 0.5);
    const QPoint handle = screenPoint(b, QPointF(400, 250)); // bottom-right
    // 30 pixels outwards along the block's own axes: 60 units each way.
    const QPointF along = QPointF(std::cos(b.rotation), std::sin(b.rotation)) * 30.0 +
                          QPointF(-std::sin(b.rotation), std::cos(b.rotation)) * 30.0;
    // At 30 degrees the step is about (10.98, 40.98), rounded to (11, 41) pixels or (22, 82)
    // units. Along the block's axes that is close to 60 each way, so the size should come near 260
    // by 160; the bounds below ask for more than 240 and 140.
    drag(handle, handle + along.toPoint());
    ASSERT_EQ(reports.size(), 1u);
    const LayoutBlock &after = reported("a");
    EXPECT_GT(after.width, 240);
    EXPECT_GT(after.height, 140);
    // Both corners are compared after turning, on the slide itself. The bare xPos and yPos
    // describe the block before it is turned and may well change. The tight tolerance allows for
    // floating-point rounding, not for a shift of a pixel.
    const QPointF was = blockToSlide(b, QPointF(200, 150));
    const QPointF is = blockToSlide(after, QPointF(after.xPos, after.yPos));
    EXPECT_NEAR(is.x(), was.x(), 1e-9);
    EXPECT_NEAR(is.y(), was.y(), 1e-9);
    // The release must let go of the handle, or later moves would go on resizing.
    EXPECT_FALSE(canvas->state().activeHandle());
}

// Turns two blocks together by the one rotate handle and checks that both get the same angle on
// top of what they had.
TEST_F(CanvasWidgetTest, TheRotateHandleTurnsTheSelection)
{
    show(blocks({block("a", 200, 200, 100, 100), block("b", 0, 0, 20, 20, 0.2)}), refs({"a", "b"}));
    // The icon sits 38 pixels above the top edge's middle; drag it round to the right side.
    const QPoint icon(250, 200 - 38);
    // From the icon the pointer travels (94, 88). An anchor at (250, 156) moved by that much
    // stands at (344, 244), 6 units higher than the centre at (250, 250). It is then atan(6 / 94),
    // about 0.064 radians, short of a quarter turn, which the tolerance of 0.08 takes in.
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, icon);
    QTest::mouseMove(canvas.get(), QPoint(290, 200));
    QTest::mouseMove(canvas.get(), QPoint(250 + 94, 250));
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(250 + 94, 250));
    ASSERT_EQ(reports.size(), 1u);
    // The anchor starts 44 units above the top edge; after a move of (94, 94) it lies right of
    // the centre.
    EXPECT_NEAR(reported("a").rotation, std::numbers::pi / 2, 0.08);
    // Block a starts at angle 0, so its new rotation is the turn itself; b started at 0.2 and must
    // have gained exactly the same.
    EXPECT_NEAR(reported("b").rotation - 0.2, reported("a").rotation, 1e-12);
    EXPECT_EQ(canvas->state().rotationAnchor(), std::nullopt);
}

TEST_F(CanvasWidgetTest, SecondaryPressesAndPlacing)
{
    show(blocks({block("a", 100, 100, 100, 100)}), {}, 0.5);
    // At scale 0.5 this is the slide point (20, 40), where there is no block. The backstop comes
    // first, then the secondary click with no block, then the empty selection.
    QTest::mouseClick(canvas.get(), Qt::RightButton, {}, QPoint(10, 20));
    // The slide point (120, 140) lies inside a. The selection is reported ahead of the secondary
    // click, so a host that opens a menu from the latter already has the right block selected.
    QTest::mouseClick(canvas.get(), Qt::RightButton, {}, QPoint(60, 70));
    EXPECT_EQ(log, (std::vector<std::string>{"backstop", "secondary none at 10,20", "selection:",
                                             "selection: a", "secondary a at 10,20"}));

    log.clear();
    // Set after show() and applied by hand, as the host does when it switches to placing. Block a
    // is still selected from the right click, and the press below clears it.
    config.isPlacingElement = true;
    canvas->apply(config);
    // Press and release are at different points so that their reports can be told apart. Divided
    // by the scale of 0.5, (200, 100) becomes 400 200 and (210, 110) becomes 420 220.
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, QPoint(200, 100));
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(210, 110));
    EXPECT_EQ(log, (std::vector<std::string>{"backstop", "selection:", "place 400 200",
                                             "place 420 220"}));
}

TEST_F(CanvasWidgetTest, DragSelectionBox)
{
    show(blocks({block("a", 100, 100, 50, 50), block("b", 300, 100, 50, 50)}));
    // The press on empty canvas reports the backstop and an empty selection at once. The box it
    // starts runs from here to (200, 200): a, from 100 to 150, lies inside it and b, from 300,
    // does not.
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, QPoint(80, 80));
    QTest::mouseMove(canvas.get(), QPoint(90, 90));
    QTest::mouseMove(canvas.get(), QPoint(200, 200));
    EXPECT_TRUE(canvas->state().isDragSelecting());
    // While the box is being dragged the selection is there to be drawn but has not been reported;
    // the host hears of it on release.
    EXPECT_TRUE(canvas->state().selectionToDraw().contains(ref("a")));
    // The point (95, 180) read below is inside the box but outside both blocks, so colour there
    // can come from the box alone.
    const QImage during = canvas->grab().toImage();
    // The box is drawn with the secondary colour at a quarter alpha over a transparent canvas.
    EXPECT_GT(qAlpha(during.pixel(95, 180)), 0);
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(log, (std::vector<std::string>{"backstop", "selection:", "selection: a"}));
}

// A double click is reported for a block when its first click hit the same block.
TEST_F(CanvasWidgetTest, DoubleClickOnABlock)
{
    show(blocks({block("a", 100, 100, 100, 100), block("b", 300, 100, 50, 50)}));
    // What the window system sends for a double click: press, release, double click, release.
    QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, QPoint(150, 150));
    // Block a is selected by now, so the double click adds its own line and no second selection
    // line.
    QTest::mouseDClick(canvas.get(), Qt::LeftButton, {}, QPoint(150, 150));
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(150, 150));
    EXPECT_EQ(log, (std::vector<std::string>{"selection: a", "double a"}));

    // A double click whose first click hit another block is only a press.
    log.clear();
    // Block a is still selected, so this click reports nothing. The double click then lands on b,
    // and the log has the new selection but no "double b".
    QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, QPoint(150, 150));
    QTest::mouseDClick(canvas.get(), Qt::LeftButton, {}, QPoint(320, 120));
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(320, 120));
    EXPECT_EQ(log, (std::vector<std::string>{"selection: b"}));
}

// The view model here does not set interactive. Both clicks, one on the block and one beside it,
// must reach the parent, even with callbacks and placing set up to tempt the canvas.
TEST_F(CanvasWidgetTest, AStillCanvasLeavesTheMouseToTheWidgetBeneath)
{
    struct Parent : QWidget
    {
        int presses = 0;
        void mousePressEvent(QMouseEvent *) override { ++presses; }
    } parent;
    parent.resize(400, 300);
    // Owned by the parent, which deletes it at the end of the test.
    auto *still = new LayoutCanvas(&parent);
    still->resize(400, 300);
    LayoutCanvasViewModel staticConfig;
    staticConfig.elements = blocks({block("a", 0, 0, 100, 100)});
    int reportsSeen = 0;
    staticConfig.callbacks.onSelectedElementsChanged = [&](const auto &) { ++reportsSeen; };
    staticConfig.callbacks.onPlaceElement = [&](double, double) { ++reportsSeen; };
    staticConfig.isPlacingElement = true;
    still->apply(staticConfig);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QTest::mouseClick(still, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseClick(still, Qt::LeftButton, {}, QPoint(250, 250));
    EXPECT_EQ(parent.presses, 2);
    EXPECT_EQ(reportsSeen, 0);
}

// A menu that takes the mouse away drops the pending move. The release that follows must not bring
// it back as a report.
TEST_F(CanvasWidgetTest, APopupTakingTheMouseEndsTheGestureWithoutAReport)
{
    show(blocks({block("a", 100, 100, 100, 100)}), refs({"a"}));
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, QPoint(150, 150));
    for (int x = 151; x <= 170; ++x)
        QTest::mouseMove(canvas.get(), QPoint(x, 150));
    // Makes sure a drag is really under way; otherwise the check for no pending blocks after the
    // menu opens would prove nothing.
    ASSERT_FALSE(canvas->state().pendingBlocks().empty());
    QMenu menu;
    menu.addAction("Copy");
    // popup() returns at once, unlike exec(), so the test can look at the canvas while the menu is
    // open.
    menu.popup(canvas->mapToGlobal(QPoint(170, 150)));
    EXPECT_TRUE(canvas->state().pendingBlocks().empty());
    QTest::mouseRelease(&menu, Qt::LeftButton, {}, QPoint(5, 5));
    menu.close();
    // The late release reaches a canvas that has already given up its gesture, and it must pass
    // without a report.
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(170, 150));
    EXPECT_TRUE(reports.empty());

    // The next gesture starts afresh.
    drag(QPoint(150, 150), QPoint(160, 150));
    ASSERT_EQ(reports.size(), 1u);
    // From 100 to 110, not on from the 20 pixels of the dropped drag: the block went back to the
    // host's place.
    EXPECT_DOUBLE_EQ(reported("a").xPos, 110);
}

// Covers two ways a release can go missing: another window becomes active, or a move arrives with
// no button down.
TEST_F(CanvasWidgetTest, LosingTheWindowEndsTheGesture)
{
    show(blocks({block("a", 100, 100, 100, 100)}), refs({"a"}));
    QApplication::setActiveWindow(canvas.get());
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, QPoint(150, 150));
    QTest::mouseMove(canvas.get(), QPoint(160, 150));
    QTest::mouseMove(canvas.get(), QPoint(170, 150));
    ASSERT_FALSE(canvas->state().pendingBlocks().empty());
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    // Lets the change of active window reach the canvas before its state is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(canvas->state().pendingBlocks().empty());

    // A move that arrives without buttons also ends a gesture whose release was lost.
    QApplication::setActiveWindow(canvas.get());
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, QPoint(150, 150));
    QTest::mouseMove(canvas.get(), QPoint(170, 150));
    ASSERT_FALSE(canvas->state().pendingBlocks().empty());
    QMouseEvent lostRelease(QEvent::MouseMove, QPointF(175, 150),
                            canvas->mapToGlobal(QPointF(175, 150)), Qt::NoButton, Qt::NoButton,
                            Qt::NoModifier);
    // Sent by hand because the event has to say that no button is down, while the test has not yet
    // released the one it pressed.
    QApplication::sendEvent(canvas.get(), &lostRelease);
    EXPECT_TRUE(canvas->state().pendingBlocks().empty());
    // Gives the press its matching release. The gesture is over by then, so reports must still be
    // empty after both halves.
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(175, 150));
    EXPECT_TRUE(reports.empty());
}

TEST_F(CanvasWidgetTest, CursorsTellWhatAPressWouldDo)
{
    // Block a is selected and b is not, so the pointer meets handles on a, a body that can be
    // moved on b, and empty canvas at (10, 10).
    show(blocks({block("a", 100, 100, 100, 100), block("b", 300, 100, 50, 50)}), refs({"a"}));
    QTest::mouseMove(canvas.get(), QPoint(320, 120));
    EXPECT_EQ(canvas->cursor().shape(), Qt::SizeAllCursor);
    // Block a spans 100 to 200 both ways. This is its bottom-right corner; the next points are the
    // middle of the right edge, the bottom-left corner and the middle of the top edge, each with
    // the cursor along its own direction of resizing.
    QTest::mouseMove(canvas.get(), QPoint(200, 200));
    EXPECT_EQ(canvas->cursor().shape(), Qt::SizeFDiagCursor);
    QTest::mouseMove(canvas.get(), QPoint(200, 150));
    EXPECT_EQ(canvas->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(canvas.get(), QPoint(100, 200));
    EXPECT_EQ(canvas->cursor().shape(), Qt::SizeBDiagCursor);
    QTest::mouseMove(canvas.get(), QPoint(150, 100));
    EXPECT_EQ(canvas->cursor().shape(), Qt::SizeVerCursor);
    QTest::mouseMove(canvas.get(), QPoint(10, 10));
    EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(CanvasWidgetTest, FramesHandlesAndGridArePainted)
{
    // Set before show(), which leaves this field alone and applies it with the rest.
    config.showGrid = true;
    show(blocks({block("a", 100, 100, 100, 60), block("b", 300, 100, 50, 50)}), refs({"a"}));
    // The canvas does not fill its background, so a pixel it did not paint has alpha 0. The grid
    // check below rests on that.
    const QImage image = canvas->grab().toImage();
    const QColor frame(0x03, 0xda, 0xc6);
    // Selected: a frame inside the box; not selected: none.
    EXPECT_EQ(image.pixelColor(125, 101).rgb(), frame.rgb());
    EXPECT_NE(image.pixelColor(325, 100).rgb(), frame.rgb());
    // The black handle fill at the bottom-right corner.
    EXPECT_EQ(image.pixelColor(200, 160).rgb(), QColor(Qt::black).rgb());
    // The grid's centre cross (the canvas is 480 by 320) in translucent grey.
    EXPECT_GT(qAlpha(image.pixel(240, 10)), 0);
    EXPECT_EQ(qAlpha(image.pixel(241 + 5, 10)), 0);
}

// The canvas painted onto a white picture at a device pixel ratio.
QImage paintedAt(LayoutCanvas &canvas, qreal ratio)
{
    QImage image(canvas.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so the canvas goes on painting in logical units: 480 by 320
    // fills 960 by 640 pixels at ratio 2.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    canvas.paintCanvas(painter);
    painter.end();
    return image;
}

// A picture of one-pixel stripes, which any resampling blurs.
QImage stripes(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    // Columns with an even x are white and those with an odd x are black, so two neighbours differ
    // by the full range unless they were blended.
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, x % 2 ? 0xff000000 : 0xffffffff);
    }
    return image;
}

// The slide cuts a text higher than its box at the box's bottom; the canvas marks such a block
// there, selected or not, and no other.
TEST_F(CanvasWidgetTest, ATextHigherThanItsBoxIsMarkedAtItsBottomEdge)
{
    TextElementStyle style;
    style.fontSize = 20;
    const QString threeLines = QStringLiteral("One\nTwo\nThree");
    // In the row with padding, 80 of the 120 units go to it and leave 40 for the text, the same
    // height at which the plain row overflows.
    const struct
    {
        const char *name;
        double height;
        EdgeInsets padding;
        bool isText;
        bool selected;
        bool marked;
    } rows[] = {
        {"a text that fits", 200, {}, true, false, false},
        {"a text higher than its box", 40, {}, true, false, true},
        {"selected and higher than its box", 40, {}, true, true, true},
        {"a text that fits only without the padding", 120, {0, 40, 0, 40}, true, false, true},
        {"a shape", 40, {}, false, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        for (const double scale : {1.0, 0.5}) {
            SCOPED_TRACE(scale);
            LayoutBlock text = block("text", 100, 100, 240, row.height);
            if (row.isText)
                text.child = makeView(TextElement::make(threeLines, style), row.padding);
            // The geometry's answer is checked on its own before the pixels, so a failure shows
            // whether the measuring or the painting went wrong.
            EXPECT_EQ(textOverflowsBox(text), row.marked);
            show(blocks({text}), row.selected ? refs({"text"}) : refs({}), scale);
            const QImage image = canvas->grab().toImage();
            // The block's box in canvas pixels: at scale 0.5 the corner at 100 comes to 50 and the
            // width of 240 to 120.
            const QRectF onCanvas(QPointF(100, 100) * scale, QSizeF(240, row.height) * scale);
            const QRectF mark = overflowMarkRect(onCanvas);
            EXPECT_GE(mark.top(), onCanvas.top());
            // The resize handle on the bottom edge reaches half its size into the box. The mark
            // has to end above that, or selecting the block would cover it.
            EXPECT_LE(mark.bottom(), onCanvas.bottom() - kResizeHandleSize / 2.0)
                << "under the bottom handle";
            // The comparison with the theme's colour must come out as row.marked says, so rows
            // without a mark also prove that the spot is left alone.
            const QColor inMark = image.pixelColor(mark.center().toPoint() + QPoint(-6, 0));
            EXPECT_EQ(inMark.rgb() == CanvasTheme{}.overflow.rgb(), row.marked)
                << inMark.name().toStdString();
        }
    }

    // Inside a group, where the renderer places the child; not while the group is open, when
    // the view shown in its place has marks of its own.
    LayoutBlock child = block("group/text", 20, 30, 240, 40);
    child.child = makeView(TextElement::make(threeLines, style));
    LayoutBlock group = block("group", 100, 100, 300, 200);
    group.child = makeView(MultiChildCanvasItem{{child}, {}});
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "the group open" : "the group closed");
        config.openElementId = open ? ref("group") : ElementRef();
        show(blocks({group}));
        const QImage image = canvas->grab().toImage();
        // The child is at (20, 30) inside a group at (100, 100), which puts it at (120, 130) on
        // the canvas.
        const QRectF mark = overflowMarkRect(QRectF(120, 130, 240, 40));
        const QColor inMark = image.pixelColor(mark.center().toPoint() + QPoint(-6, 0));
        EXPECT_EQ(inMark.rgb() == CanvasTheme{}.overflow.rgb(), !open)
            << inMark.name().toStdString();
    }
}

// Paints in the middle of a drag, when what lies below and above the moving blocks can come from
// stored layers, and compares that with a canvas that has nothing stored.
TEST_F(CanvasWidgetTest, CachedLayersPaintLikeAFreshCanvas)
{
    LayoutBlockMap many;
    // Each block sits 20 and 10 units further on and is turned 0.1 more than the one before, so
    // neighbours overlap and the one under the pointer has others both below and above it.
    for (int i = 0; i < 12; ++i) {
        LayoutBlock b = block("e" + std::to_string(i), 20.0 * i, 10.0 * i, 80, 60, 0.1 * i);
        // The greys grow with i without spilling from one channel into the next: at i 11 each
        // channel is 21 * 11 = 231. A block drawn in the wrong order therefore shows up as a
        // different colour.
        b.child = makeView(
            ShapeElement{ShapeElementType::circle, 0xff000000u | (0x151515u * i), 0xff0000ff, 2.0});
        many.insert(b.id, b);
    }
    show(many, refs({"e5"}));
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, QPoint(135, 80));
    for (int x = 136; x <= 180; x += 4)
        QTest::mouseMove(canvas.get(), QPoint(x, 80));
    ASSERT_FALSE(canvas->state().pendingBlocks().empty());
    const QImage during = canvas->grab().toImage();

    const std::unique_ptr<LayoutCanvas> fresh = paintedAfresh();
    const QImage expected = fresh->grab().toImage();
    ASSERT_EQ(during.size(), expected.size());
    // Compositing a layer rounds once more than painting straight onto the canvas.
    EXPECT_LE(worstDifference(during, expected), 2);
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(180, 80));
}

TEST_F(CanvasWidgetTest, TheOpenBlockShowsTheBuiltWidgetAndLetsItTakeTheMouse)
{
    int built = 0;
    // Set before show(), whose apply() needs it for the open block. Handing back the current
    // widget keeps it; a new one is made when there is none yet, and it belongs to the parent.
    canvas->setOpenElementBuilder([&](QWidget *parent, const ElementRef &, QWidget *current) {
        if (current)
            return current;
        ++built;
        return static_cast<QWidget *>(new QLabel("open", parent));
    });
    config.openElementId = ref("a");
    show(blocks({block("a", 100, 100, 100, 50), block("b", 300, 100, 50, 50)}), refs({"a"}), 0.5);
    QWidget *open = canvas->openElementWidget();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->geometry(), QRect(50, 50, 50, 25));
    EXPECT_TRUE(open->isVisible());
    // At scale 0.5 this hits b at the slide point (320, 120). The new selection makes the host
    // apply its config again, and that must keep the label: built stays 1 and the pointer is the
    // same.
    QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, QPoint(160, 60));
    EXPECT_EQ(built, 1);
    EXPECT_EQ(canvas->openElementWidget(), open);

    // An empty reference closes the block, and the canvas must let go of its widget.
    config.openElementId = ElementRef();
    canvas->apply(config);
    EXPECT_EQ(canvas->openElementWidget(), nullptr);
}

TEST_F(CanvasWidgetTest, ANestedCanvasThatDoesNotClipGetsRoomForItsHandles)
{
    // The open group at (100, 100) holds a child at its own top-left corner.
    std::vector<std::string> nestedLog;
    LayoutCanvas *nested = nullptr;
    canvas->setOpenElementBuilder([&](QWidget *parent, const ElementRef &, QWidget *current) {
        if (current)
            return current;
        nested = new LayoutCanvas(parent);
        LayoutCanvasViewModel inner;
        inner.interactive = true;
        // A canvas that does not clip takes a margin around its content, where handles can be
        // drawn and hit outside the group.
        inner.clipContents = false;
        inner.allowDragSelection = false;
        inner.elements = blocks({block("g/a", 0, 0, 40, 40)});
        inner.selectedElements = refs({"g/a"});
        inner.callbacks.onSelectedElementsChanged = [&](const OrderedSet<ElementRef> &) {
            nestedLog.push_back("nested selection");
        };
        inner.callbacks.onElementsChanged = [&](const LayoutBlockMap &changed) {
            nestedLog.push_back("nested changed " +
                                std::to_string(int(changed.at(ref("g/a")).width)));
        };
        nested->apply(inner);
        return static_cast<QWidget *>(nested);
    });
    config.openElementId = ref("g");
    show(blocks({block("g", 100, 100, 200, 100)}), refs({"g"}));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->overflowMargin(), LayoutCanvas::kOverflowMargin);
    // The margin is 56 on each side: the group at (100, 100) of 200 by 100 gives a widget from
    // (44, 44) of 312 by 212. The content begins at (56, 56) inside it, so the child stays in the
    // same place on the screen.
    EXPECT_EQ(nested->geometry(), QRect(100 - 56, 100 - 56, 200 + 112, 100 + 112));
    EXPECT_EQ(nested->contentRect(), QRect(56, 56, 200, 100));

    // The child's top-left handle pokes out of the group: it is still drawn and hit.
    const QImage image = canvas->grab().toImage();
    // Two pixels left of the group's edge, halfway down the child's left side, which runs from y
    // 100 to 140.
    EXPECT_EQ(image.pixelColor(98, 120).rgb(), QColor(Qt::black).rgb());
    // In the nested canvas's own pixels this is the child's point (40, 20), the middle of its
    // right edge. Ten pixels to the right widen it from 40 to 50. No selection is reported, as the
    // child was selected from the start.
    QTest::mousePress(nested, Qt::LeftButton, {}, QPoint(56 + 40, 56 + 20));
    for (int x = 1; x <= 10; ++x)
        QTest::mouseMove(nested, QPoint(56 + 40 + x, 56 + 20));
    QTest::mouseRelease(nested, Qt::LeftButton, {}, QPoint(56 + 50, 56 + 20));
    EXPECT_EQ(nestedLog, (std::vector<std::string>{"nested changed 50"}));

    // A press in the margin that hits nothing of the nested canvas goes to the canvas beneath.
    log.clear();
    // The point is (54, 54) on the outer canvas, outside the group and on no block, so the outer
    // canvas treats it as a press on its backstop.
    QTest::mouseClick(nested, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(log, (std::vector<std::string>{"backstop", "selection:"}));
}

// Qt goes on sending moves and the release to the widget that was pressed. When that widget passes
// the press down, the canvas beneath must get the rest of the gesture too.
TEST_F(CanvasWidgetTest, AGestureBeneathANestedCanvasGetsItsMovesAndRelease)
{
    LayoutCanvas *nested = nullptr;
    canvas->setOpenElementBuilder([&](QWidget *parent, const ElementRef &, QWidget *current) {
        if (current)
            return current;
        nested = new LayoutCanvas(parent);
        LayoutCanvasViewModel inner;
        inner.interactive = true;
        inner.clipContents = false;
        inner.allowDragSelection = false;
        inner.elements = blocks({block("g/a", 0, 0, 40, 40)});
        inner.callbacks.onSelectedElementsChanged = [](const OrderedSet<ElementRef> &) {};
        inner.callbacks.onElementsChanged = [](const LayoutBlockMap &) {};
        nested->apply(inner);
        return static_cast<QWidget *>(nested);
    });
    config.openElementId = ref("g");
    // b lies right beside the open group, under the nested canvas's margin.
    show(blocks({block("g", 100, 100, 200, 100), block("b", 310, 100, 40, 40)}), refs({"g"}));
    ASSERT_NE(nested, nullptr);
    const QPoint onB = nested->mapFrom(canvas.get(), QPoint(320, 120));
    // The outer point (320, 120) is (276, 76) here, within 312 by 212. Were it outside, the press
    // would not be passing through the nested canvas at all.
    ASSERT_TRUE(nested->rect().contains(onB));
    QTest::mousePress(nested, Qt::LeftButton, {}, onB);
    for (int x = 1; x <= 10; ++x)
        QTest::mouseMove(nested, onB + QPoint(x, 0));
    QTest::mouseRelease(nested, Qt::LeftButton, {}, onB + QPoint(10, 0));
    ASSERT_EQ(reports.size(), 1u);
    // Ten pixels at scale 1 take b from 310 to 320, and the report comes from the outer canvas.
    EXPECT_DOUBLE_EQ(reported("b").xPos, 320);

    // The canvas beneath takes the next press as a new gesture.
    log.clear();
    // A plain press on empty canvas answers as usual, which shows that the release ended the outer
    // gesture.
    QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(log, (std::vector<std::string>{"backstop", "selection:"}));
}

TEST_F(CanvasWidgetTest, CachedLayersAtDevicePixelRatio2AreAsSharpAsAFreshPaint)
{
    // Text and a picture drawn pixel for pixel below the dragged block, a turned block above it.
    TextElementStyle style;
    style.fontSize = 18;
    LayoutBlock text = block("text", 10, 10, 200, 40);
    text.child = makeView(TextElement::make(QStringLiteral("Sharp at twice the pixels"), style));
    LayoutBlock picture = block("picture", 240, 20, 100, 100);
    // 200 image pixels across 100 units make one image pixel for each device pixel at ratio 2, so
    // the stripes survive if nothing is resampled on the way.
    picture.child = makeView(ImageElement{stripes(200)});
    LayoutBlock moved = block("moved", 60, 150, 80, 60);
    LayoutBlock turned = block("turned", 200, 180, 90, 60, 0.4);
    show(blocks({text, picture, moved, turned}), refs({"moved"}));
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, QPoint(100, 180));
    for (int x = 104; x <= 140; x += 4)
        QTest::mouseMove(canvas.get(), QPoint(x, 180));
    ASSERT_FALSE(canvas->state().pendingBlocks().empty());
    const QImage during = paintedAt(*canvas, 2.0);

    const std::unique_ptr<LayoutCanvas> fresh = paintedAfresh();
    const QImage expected = paintedAt(*fresh, 2.0);
    ASSERT_EQ(during.size(), QSize(960, 640));
    EXPECT_LE(worstDifference(during, expected), 2);
    // The stripes stand one device pixel wide, black beside white.
    const QPoint stripe(2 * 290, 2 * 70);
    // The picture starts at device column 480, so column 580 is its column 100, white, and 581 its
    // column 101, black. A layer stored at ratio 1 and stretched would bring the two close
    // together.
    EXPECT_GT(std::abs(qGray(during.pixel(stripe)) - qGray(during.pixel(stripe + QPoint(1, 0)))),
              200);
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(140, 180));
}

TEST_F(CanvasWidgetTest, ADragRepaintedInSmallPiecesAtRatio2PaintsLikeAFreshCanvas)
{
    // Each piece is as small as what a move changes, so the blocks there come from their
    // pictures; the turned photo is dragged across text, shapes and the grid.
    canvas->resize(960, 640);
    TextElementStyle style;
    style.fontSize = 30;
    LayoutBlock text = block("text", 40.3, 60.6, 420, 90);
    text.child =
        makeView(TextElement::make(QStringLiteral("Tonight the role is played by"), style));
    LayoutBlock circle = block("circle", 200.5, 140.25, 160, 120, -0.3);
    // The fill is half transparent, so a spot painted twice or left out where pieces meet would
    // change its colour.
    circle.child = makeView(ShapeElement{ShapeElementType::circle, 0x803070c0u, 0xff000000u, 3.0});
    LayoutBlock photo = block("photo", 120, 100, 200, 150, 0.2);
    photo.child = makeView(ImageElement{stripes(300)});
    LayoutBlock above = block("above", 300, 200, 120, 80);
    config.showGrid = true;
    show(blocks({text, circle, photo, above}), refs({"photo"}));
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, QPoint(220, 175));
    for (int x = 226; x <= 280; x += 6)
        QTest::mouseMove(canvas.get(), QPoint(x, 180));
    ASSERT_FALSE(canvas->state().pendingBlocks().empty());

    QImage pieces(QSize(960, 640) * 2, QImage::Format_ARGB32_Premultiplied);
    pieces.setDevicePixelRatio(2.0);
    pieces.fill(Qt::white);
    // 8 rows of 8 pieces, 120 by 80 units each, cover the canvas without gaps or overlap.
    for (int y = 0; y < 640; y += 80) {
        for (int x = 0; x < 960; x += 120) {
            QPainter painter(&pieces);
            // The clip is set before paintCanvas(), as in a window's partial repaint, so the
            // canvas can see how small the area is.
            painter.setClipRect(QRect(x, y, 120, 80));
            canvas->paintCanvas(painter);
        }
    }
    const std::unique_ptr<LayoutCanvas> fresh = paintedAfresh();
    EXPECT_LE(worstDifference(pieces, paintedAt(*fresh, 2.0)), 2);
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(280, 180));
}

TEST_F(CanvasWidgetTest, AFarMoveAndTheRepaintAfterItAtRatio2PaintLikeAFreshCanvas)
{
    // One move carries the turned photo across most of the canvas; what it repaints is painted
    // in one piece, and after the release the host's result is painted again as a whole.
    canvas->resize(960, 640);
    TextElementStyle style;
    style.fontSize = 30;
    LayoutBlock text = block("text", 40.3, 60.6, 420, 90);
    text.child =
        makeView(TextElement::make(QStringLiteral("Tonight the role is played by"), style));
    LayoutBlock circle = block("circle", 600.5, 340.25, 160, 120, -0.3);
    circle.child = makeView(ShapeElement{ShapeElementType::circle, 0x803070c0u, 0xff000000u, 3.0});
    LayoutBlock photo = block("photo", 120, 100, 200, 150, 0.2);
    photo.child = makeView(ImageElement{stripes(300)});
    LayoutBlock above = block("above", 500, 420, 120, 80);
    LayoutBlock corner = block("corner", 860, 20, 60, 60);
    config.showGrid = true;
    show(blocks({text, circle, photo, above, corner}), refs({"photo"}));
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, QPoint(220, 175));
    QTest::mouseMove(canvas.get(), QPoint(226, 175));
    QTest::mouseMove(canvas.get(), QPoint(746, 495));
    ASSERT_FALSE(canvas->state().pendingBlocks().empty());
    // The pointer went (526, 320) from the press, taking x from 120 to 646; the tolerance of 5
    // leaves room for the grid.
    EXPECT_NEAR(canvas->state().pendingBlocks().at(ref("photo")).xPos, 645, 5);

    QImage during(QSize(960, 640) * 2, QImage::Format_ARGB32_Premultiplied);
    during.setDevicePixelRatio(2.0);
    during.fill(Qt::white);
    {
        QPainter painter(&during);
        // One piece of 840 by 560 units, about three quarters of the canvas, unlike the small
        // tiles of the test before.
        painter.setClipRect(QRect(60, 40, 840, 560));
        canvas->paintCanvas(painter);
    }
    QImage expected = paintedAt(*paintedAfresh(), 2.0);
    {
        QPainter painter(&expected);
        // Outside the clipped piece the first picture is still white, so the expected one is
        // whitened there and the comparison covers just what was painted.
        painter.setClipRegion(QRegion(0, 0, 960, 640).subtracted(QRegion(60, 40, 840, 560)));
        painter.fillRect(0, 0, 960, 640, Qt::white);
    }
    EXPECT_LE(worstDifference(during, expected), 2);

    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(746, 495));
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_TRUE(canvas->state().pendingBlocks().empty());
    // No pending blocks are left, so both canvases now paint the host's blocks. Anything stored
    // during the drag and wrongly kept would show here.
    EXPECT_LE(worstDifference(paintedAt(*canvas, 2.0), paintedAt(*paintedAfresh(), 2.0)), 2);
}

TEST_F(CanvasWidgetTest, PhotosFromTheirPicturesKeepTheirPlaceInTheStack)
{
    // A square below the first photo and one above the second: the photos' pictures are made
    // before the canvas paints, the squares are painted as they come.
    QImage red(100, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    LayoutBlock below = block("below", 20, 20, 100, 100);
    below.child = makeView(ShapeElement{ShapeElementType::square, 0xff0000ffu, 0xff0000ffu, 0.0});
    LayoutBlock first = block("first", 60, 60, 100, 100, 0.1);
    first.child = makeView(ImageElement{red});
    LayoutBlock second = block("second", 260, 60, 100, 100, 0.1);
    second.child = makeView(ImageElement{red});
    LayoutBlock above = block("above", 300, 100, 100, 100);
    above.child = makeView(ShapeElement{ShapeElementType::square, 0xff00ff00u, 0xff00ff00u, 0.0});
    show(blocks({below, first, second, above}));
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        // Painted twice at each ratio: the second round may use pictures the first one made, and
        // those made at ratio 1 must not spoil the paint at ratio 2.
        for (int paint = 0; paint < 2; ++paint) {
            SCOPED_TRACE(paint);
            const QImage image = paintedAt(*canvas, ratio);
            // Where below and first overlap, the photo wins. The following points are below alone,
            // then the overlap of second and above, where the square wins, then second alone.
            EXPECT_EQ(image.pixelColor(QPoint(100, 100) * ratio).rgb(), QColor(Qt::red).rgb());
            EXPECT_EQ(image.pixelColor(QPoint(40, 40) * ratio).rgb(), QColor(Qt::blue).rgb());
            EXPECT_EQ(image.pixelColor(QPoint(340, 140) * ratio).rgb(), QColor(Qt::green).rgb());
            EXPECT_EQ(image.pixelColor(QPoint(290, 90) * ratio).rgb(), QColor(Qt::red).rgb());
        }
    }
}

TEST_F(CanvasWidgetTest, APictureDrawnPixelForPixelStaysInPlaceInsideItsWindow)
{
    // The canvas lies inside a window, away from its corner, as the editor's does.
    QWidget window;
    window.resize(600, 500);
    // Declared after the window and so destroyed before it. It leaves the window's children in
    // time, and the window does not try to delete an object on the stack.
    LayoutCanvas placed(&window);
    placed.setGeometry(120, 90, 400, 300);
    LayoutBlock picture = block("picture", 40, 30, 100, 100);
    QImage red(100, 100, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    picture.child = makeView(ImageElement{red});
    LayoutCanvasViewModel placedConfig;
    placedConfig.elements = blocks({picture});
    placed.apply(placedConfig);

    const QImage image = window.grab().toImage();
    // The middle of the picture: 120 + 40 + 50 across and 90 + 30 + 50 down.
    EXPECT_EQ(QColor(image.pixel(120 + 90, 90 + 80)), QColor(Qt::red));
    // Where the middle would be if the canvas's offset in the window were counted twice: 120 + 40
    // + 120 + 50 across.
    EXPECT_NE(QColor(image.pixel(120 + 40 + 120 + 50, 90 + 30 + 90 + 50)), QColor(Qt::red));
}

TEST_F(CanvasWidgetTest, PlaceholdersFarFromTheWindowsCornerLookAsTheRendererDrawsThem)
{
    // Past the canvas's own width and height counted from the window's corner, inside the canvas:
    // the frames and their icons must not be cut there.
    QWidget window;
    window.resize(600, 500);
    // The window supplies the white ground, as the canvas paints none of its own; the expected
    // picture is filled with white to match.
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(Qt::white));
    LayoutCanvas placed(&window);
    placed.setGeometry(120, 90, 400, 300);
    LayoutBlock headshot = block("headshot", 250, 170, 120, 100);
    headshot.child = makeView(HeadshotFallback{HeadshotFallbackReason::noActor});
    LayoutBlock missing = block("missing", 20, 20, 90, 90);
    missing.child = makeView(HeadshotFallback{HeadshotFallbackReason::noPhoto});
    LayoutCanvasViewModel placedConfig;
    placedConfig.clipContents = true;
    placedConfig.elements = blocks({headshot, missing});
    placed.apply(placedConfig);
    // Without a margin, canvas pixels and block units are the same here, so the part cut out of
    // the window lines up with the expected picture.
    ASSERT_EQ(placed.overflowMargin(), 0);

    const QImage seen = window.grab()
                            .toImage()
                            .copy(QRect(placed.pos(), placed.size()))
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage expected(placed.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    QPainter painter(&expected);
    // A new painter does not smooth edges by itself. Without the hint the renderer's edges would
    // come out harder than the canvas's.
    painter.setRenderHint(QPainter::Antialiasing);
    paintBlocks(painter, placedConfig.elements, PaintContext{});
    painter.end();
    EXPECT_LE(worstDifference(seen, expected), 2);
    // The icon's ink inside the far placeholder.
    int ink = 0;
    // Counts dark pixels 5 units inside the placeholder's box, which keeps its edge out. Two empty
    // pictures would pass the comparison above; this shows that an icon was drawn.
    for (int y = 175; y < 265; ++y)
        for (int x = 255; x < 365; ++x)
            ink += qGray(seen.pixel(x, y)) < 64 ? 1 : 0;
    EXPECT_GT(ink, 500);
}

TEST_F(CanvasWidgetTest, PlaceholdersAndShadowsAtRatio2LookAsTheRendererDrawsThemAnywhere)
{
    // A canvas inside a window, painted at twice the pixels as a screen scaled by 2 paints it:
    // what lies past the canvas's logical width and height must not be cut.
    TextElementStyle shadowed;
    shadowed.fontSize = 28;
    shadowed.shadowXOffset = 4;
    shadowed.shadowYOffset = 4;
    shadowed.shadowBlurRadius = 6;
    shadowed.shadowColor = 0x80000000u;
    struct Case
    {
        const char *name;
        LayoutBlock placed;
        // The part of the block that holds its icon or shadow, canvas pixels.
        QRect inkArea;
    };
    std::vector<Case> cases;
    {
        LayoutBlock headshot = block("headshot", 250, 170, 120, 100);
        headshot.child = makeView(HeadshotFallback{HeadshotFallbackReason::noActor});
        cases.push_back({"no artist, far from the corner", headshot, QRect(275, 180, 70, 80)});
        LayoutBlock track = block("track", 300, 20, 80, 80);
        track.child = makeView(HeadshotFallback{HeadshotFallbackReason::noTrack});
        cases.push_back({"no track, right of the middle", track, QRect(310, 30, 60, 60)});
        LayoutBlock text = block("text", 210, 220, 180, 60);
        text.child = makeView(TextElement::make(QStringLiteral("Unassigned"), shadowed));
        cases.push_back({"shadowed text, far from the corner", text, QRect(210, 220, 180, 60)});
    }
    // A fresh window and canvas for each case, so nothing stored for one block can help or hide
    // another.
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        QWidget window;
        window.resize(600, 500);
        window.setAutoFillBackground(true);
        window.setPalette(QPalette(Qt::white));
        LayoutCanvas placed(&window);
        placed.setGeometry(120, 90, 400, 300);
        LayoutCanvasViewModel placedConfig;
        placedConfig.clipContents = true;
        placedConfig.elements = blocks({each.placed});
        placed.apply(placedConfig);

        constexpr qreal kRatio = 2.0;
        QImage seen(window.size() * kRatio, QImage::Format_ARGB32_Premultiplied);
        seen.setDevicePixelRatio(kRatio);
        seen.fill(Qt::white);
        {
            QPainter painter(&seen);
            window.render(&painter);
        }
        // copy() counts raw pixels whatever the device pixel ratio, so the place and the size are
        // both doubled.
        seen = seen.copy(QRect(placed.pos() * kRatio, placed.size() * kRatio));
        QImage expected(placed.size() * kRatio, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            // This picture has no device pixel ratio set, so the painter is scaled instead and the
            // renderer still works in block units.
            painter.scale(kRatio, kRatio);
            paintBlocks(painter, placedConfig.elements, PaintContext{});
        }
        EXPECT_LE(worstDifference(seen, expected), 2);
        int ink = 0;
        const QRect area(each.inkArea.topLeft() * kRatio, each.inkArea.size() * kRatio);
        // The bottom and right of a QRect are its last row and column, hence the comparison with
        // <=. The limit of 160 counts shadow as ink too: black at alpha 0x80 over white gives a
        // grey of about 127.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ink += qGray(seen.pixel(x, y)) < 160 ? 1 : 0;
        EXPECT_GT(ink, 1000);
    }
}

// The canvas painted through a picture, whose engine gets the marks as shapes, not sprites.
QImage paintedAsShapes(LayoutCanvas &canvas, qreal ratio)
{
    QPicture shapes;
    QPainter recorder(&shapes);
    // Recorded in logical units and played back at the wanted ratio, so the shapes are drawn at
    // full sharpness there rather than enlarged from pixels.
    canvas.paintCanvas(recorder);
    recorder.end();
    QImage image(canvas.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawPicture(0, 0, shapes);
    painter.end();
    return image;
}

// Pixels that differ by more than a tolerance in any channel.
int pixelsApart(const QImage &a, const QImage &b, int tolerance)
{
    int apart = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))}) > tolerance)
                ++apart;
        }
    }
    return apart;
}

TEST_F(CanvasWidgetTest, FramesAndHandlesLaidDownAsPixelsMatchTheirShapes)
{
    // An upright block on whole pixels, and a turned one whose handles fall between pixels.
    show(blocks({block("a", 60, 80, 100, 60), block("c", 330, 200, 90, 60, 0.4)}),
         refs({"a", "c"}));
    // At ratio 2 the upright block still starts on whole pixels, while the handles of the turned
    // one fall on other fractions, so the pixel marks are checked for both.
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage pixels = paintedAt(*canvas, ratio);
        const QImage shapes = paintedAsShapes(*canvas, ratio);
        ASSERT_EQ(pixels.size(), shapes.size());
        // Only the antialiased edges of marks placed off whole pixels may differ, and then
        // by a fraction of a pixel's coverage.
        EXPECT_EQ(pixelsApart(pixels, shapes, 64), 0);
    }
}

TEST_F(CanvasWidgetTest, AnUprightFrameBetweenPixelsIsDrawnOnWholePixels)
{
    show(blocks({block("b", 240.3, 90.6, 70.4, 50.2)}), refs({"b"}));
    const QColor frame(0x03, 0xda, 0xc6);
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage image = paintedAt(*canvas, ratio);
        // The top edge at 90.6 lies on the row from 91, two pixels deep at the ratio, with
        // neither row beside it in the frame's colour.
        const int x = int(250 * ratio);
        // At ratio 1 this is row 91 and the frame fills 91 and 92; at ratio 2, 181.2 rounds to 181
        // and it fills 181 to 184. A frame drawn at the true height would smear a paler row at
        // either side.
        const int top = int(std::lround(90.6 * ratio));
        EXPECT_NE(image.pixelColor(x, top - 1).rgb(), frame.rgb());
        for (int row = 0; row < int(2 * ratio); ++row)
            EXPECT_EQ(image.pixelColor(x, top + row).rgb(), frame.rgb()) << row;
        EXPECT_NE(image.pixelColor(x, top + int(2 * ratio)).rgb(), frame.rgb());
    }
}

// The marks are laid down as pixels, so the canvas's offset in the window must be counted exactly
// once. The points are written as that offset plus the place on the canvas.
TEST_F(CanvasWidgetTest, HandlesStayInPlaceInsideTheirWindow)
{
    QWidget window;
    window.resize(600, 500);
    LayoutCanvas placed(&window);
    placed.setGeometry(120, 90, 400, 300);
    LayoutCanvasViewModel placedConfig;
    placedConfig.elements = blocks({block("a", 40, 60, 100, 80)});
    placedConfig.selectedElements = refs({"a"});
    placed.apply(placedConfig);

    const QImage image = window.grab().toImage();
    const QColor frame(0x03, 0xda, 0xc6);
    // The handle fills at two corners, the frame between them, the icon above the middle.
    EXPECT_EQ(image.pixelColor(120 + 40, 90 + 60).rgb(), QColor(Qt::black).rgb());
    EXPECT_EQ(image.pixelColor(120 + 140, 90 + 140).rgb(), QColor(Qt::black).rgb());
    EXPECT_EQ(image.pixelColor(120 + 70, 90 + 60).rgb(), frame.rgb());
    // The trunk, a pixel and a half wide, halves the two columns about the block's middle.
    const QColor trunk = image.pixelColor(120 + 90, 90 + 60 - 10);
    // A width of 1.5 centred on x 90 covers three quarters of columns 89 and 90. Over white that
    // gives a red of about 66 and a green of about 227, within both limits.
    EXPECT_LT(trunk.red(), 100);
    EXPECT_GT(trunk.green(), 180);
    // Three pixels left of the middle there is plain background, the same as at a spot far from
    // the block, so the trunk has not spread.
    EXPECT_EQ(image.pixelColor(120 + 87, 90 + 60 - 10), image.pixelColor(120 + 20, 90 + 20));
}

TEST_F(CanvasWidgetTest, ADragRepaintedPieceByPieceLeavesNoTrail)
{
    // A shadow far from its text and a block turned, dragged over a grid: the window repaints
    // only what each move changes, which must hold all they draw.
    TextElementStyle style;
    style.fontSize = 24;
    style.shadowXOffset = 40;
    style.shadowYOffset = 30;
    style.shadowBlurRadius = 6;
    style.shadowColor = 0xff0000ff;
    LayoutBlock text = block("text", 60, 60, 120, 40);
    text.child = makeView(TextElement::make(QStringLiteral("Shadow"), style));
    LayoutBlock turned = block("turned", 250, 120, 80, 50, 0.5);
    config.showGrid = true;
    show(blocks({block("under", 100, 100, 200, 120), text, turned}), refs({"text", "turned"}));
    // On a filled frame, as the editor shows it: the frame paints beneath what the canvas
    // repaints.
    QWidget frame;
    frame.setAutoFillBackground(true);
    frame.setPalette(QPalette(Qt::white));
    frame.resize(canvas->size());
    // Changing the parent hides a widget, so it is shown again below.
    canvas->setParent(&frame);
    // The canvas belongs to the fixture's unique_ptr, but the frame would delete it as a child.
    // This guard is declared after the frame and runs before the frame goes, so the canvas is
    // deleted once.
    const auto giveBack = qScopeGuard([&] { canvas->setParent(nullptr); });
    canvas->move(0, 0);
    canvas->show();
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Reads back what the window really shows, built up from partial repaints. Handling the events
    // first lets the repaint of the last move happen.
    auto onScreen = [&] {
        QCoreApplication::processEvents();
        return frame.screen()
            ->grabWindow(frame.winId())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    onScreen();
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, QPoint(120, 80));
    QPoint at(120, 80);
    for (int i = 0; i < 12; ++i) {
        at += QPoint(7, 5);
        QTest::mouseMove(canvas.get(), at);
        // Grabbing after each move gives it a repaint of its own; otherwise several moves could be
        // merged into one and hide a trail.
        onScreen();
    }
    ASSERT_FALSE(canvas->state().pendingBlocks().empty());
    const QImage shown = onScreen();
    // grab() paints the whole frame anew with the blocks where they are now, so anything a partial
    // repaint left behind shows up as a difference.
    const QImage expected =
        frame.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(shown.size(), expected.size());
    EXPECT_LE(worstDifference(shown, expected), 2);
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, at);
}

} // namespace
// Paints the same picture first without and then with the host's caches, and counts what lands in
// them.
TEST_F(CanvasWidgetTest, PaintsWithTheCachesItsHostGivesElseWithItsOwn)
{
    // Ten times the block's size each way, so the renderer has cause to shrink it and keep the
    // result.
    QImage photo(2000, 2000, QImage::Format_RGB32);
    photo.fill(Qt::red);
    LayoutBlock picture = block("p", 0, 0, 200, 200);
    picture.child = makeView(ImageElement{photo});
    show(blocks({picture}));
    RenderCaches host;
    // Painted for its effect on the caches alone. The host's must stay empty, as the canvas has
    // not been told of them.
    canvas->grab();
    EXPECT_EQ(host.shrunkPictures.count(), 0u);

    PaintContext context;
    context.caches = &host;
    canvas->setPaintContext(context);
    const QImage image = canvas->grab().toImage();
    // The canvas has already painted this picture with its own caches, yet with the host's set it
    // must use and fill those.
    EXPECT_EQ(host.shrunkPictures.count(), 1u);
    EXPECT_EQ(image.pixelColor(100, 100).rgb(), QColor(Qt::red).rgb());
    // The fixture's canvas outlives the local caches, so the pointer to them is taken back before
    // they go out of scope.
    canvas->setPaintContext({});
}

} // namespace tavrel
