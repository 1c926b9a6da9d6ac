/*
 * Checks the arithmetic behind moving, resizing, mirroring and turning canvas blocks against
 * numbers worked out by hand. The functions take a block or plain values and return a new value,
 * so the tests need no canvas and no set-up, and can compare the result with an input that stays
 * as it was. Slide coordinates grow to the right and downwards, and a block turns about its
 * centre. Exact results are compared as doubles, those that pass through sine and cosine within a
 * small tolerance.
 */
#include "core/layout-canvas/block_geometry.h"
#include "core/layout-canvas/canvas_enums.h"

#include "canvas_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tavrel {
namespace {

using test::block;

TEST(SnapDelta, StepsOnceTheTravelReachesHalfAStep)
{
    struct Row
    {
        double position;
        double travel;
        double step;
    };
    // Travel of less than 2.5 gives no step, even off the grid: 101 + 2 stays, although 105 is the
    // nearest multiple of 5. From 2.5 on, the new position is rounded to a multiple of 5, halves
    // away from zero, and the step leads there: 101 + 3 = 104 goes to 105, a step of 4. That is
    // why 100 - 2.5 = 97.5 rounds back to 100 and gives 0, while 0 - 12.5 gives -15.
    const Row rows[] = {
        {100, 3, 5},   {100, 2.5, 5},   {100, -2.5, 0}, {100, -2.6, -5}, {101, -3, -1},
        {101, 2, 0},   {101, 3, 4},     {0, 2.49, 0},   {-7, -3, -3},    {12.5, 0, 0},
        {0, 12.5, 15}, {0, -12.5, -15}, {100, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.position << " + " << row.travel);
        EXPECT_DOUBLE_EQ(getSnapDelta(row.position, row.travel), row.step);
    }
}

TEST(ResizeHandles, MirrorsAndOpposites)
{
    using L = ResizeHandleLocation;
    struct Row
    {
        L handle;
        L opposite;
        L horizontal;
        L vertical;
    };
    // The horizontal mirror swaps left and right, the vertical one top and bottom, and the
    // opposite is both together. A handle in the middle of an edge lies on one of the axes, so one
    // of its mirrors is itself.
    const Row rows[] = {
        {L::topLeft, L::bottomRight, L::topRight, L::bottomLeft},
        {L::topCenter, L::bottomCenter, L::topCenter, L::bottomCenter},
        {L::topRight, L::bottomLeft, L::topLeft, L::bottomRight},
        {L::middleRight, L::middleLeft, L::middleLeft, L::middleRight},
        {L::bottomRight, L::topLeft, L::bottomLeft, L::topRight},
        {L::bottomCenter, L::topCenter, L::bottomCenter, L::topCenter},
        {L::bottomLeft, L::topRight, L::bottomRight, L::topLeft},
        {L::middleLeft, L::middleRight, L::middleRight, L::middleLeft},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(toString(row.handle));
        EXPECT_EQ(oppositeHandle(row.handle), row.opposite);
        EXPECT_EQ(horizontalMirror(row.handle), row.horizontal);
        EXPECT_EQ(verticalMirror(row.handle), row.vertical);
        // The first flag asks for the horizontal mirror and the second for the vertical one; with
        // neither set the handle comes back unchanged.
        EXPECT_EQ(getOpposingResizeHandle(row.handle, false, false), row.handle);
        EXPECT_EQ(getOpposingResizeHandle(row.handle, true, false), row.horizontal);
        EXPECT_EQ(getOpposingResizeHandle(row.handle, false, true), row.vertical);
        EXPECT_EQ(getOpposingResizeHandle(row.handle, true, true), row.opposite);
    }
    EXPECT_EQ(toString(L::bottomCenter), "ResizeHandleLocation.bottomCenter");
    EXPECT_EQ(toString(DragBoxType::min), "DragBoxType.min");
    EXPECT_EQ(toString(DragBoxType::full), "DragBoxType.full");
}

TEST(EdgeUpdates, NormalAndCrossover)
{
    const LayoutBlock b = block("a", 100, 50, 200, 40);
    struct Row
    {
        const char *name;
        LayoutBlock result;
        double x, y, width, height;
    };
    // The block spans 100 to 300 across and 50 to 90 down, and the number is the travel of the
    // dragged edge. In a normal update the opposite edge stays put. In a crossover the dragged
    // edge has passed it, and the block is laid out on the far side with a positive size: the left
    // edge moved by 210 lands at 310, so the block starts at 300 and is 10 wide.
    const Row rows[] = {
        {"left normal", applyLeftNormalUpdate(b, -5), 95, 50, 205, 40},
        {"left normal zero", applyLeftNormalUpdate(b, 0), 100, 50, 200, 40},
        {"left crossover", applyLeftCrossoverUpdate(b, 210), 300, 50, 10, 40},
        {"right normal", applyRightNormalUpdate(b, 5), 100, 50, 205, 40},
        {"right crossover", applyRightCrossoverUpdate(b, -210), 90, 50, 10, 40},
        {"top normal", applyTopNormalUpdate(b, 5), 100, 55, 200, 35},
        {"top crossover", applyTopCrossoverUpdate(b, 45), 100, 90, 200, 5},
        {"bottom normal", applyBottomNormalUpdate(b, -5), 100, 50, 200, 35},
        {"bottom crossover", applyBottomCrossoverUpdate(b, -45), 100, 45, 200, 5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(row.result.xPos, row.x);
        EXPECT_DOUBLE_EQ(row.result.yPos, row.y);
        EXPECT_DOUBLE_EQ(row.result.width, row.width);
        EXPECT_DOUBLE_EQ(row.result.height, row.height);
        EXPECT_EQ(row.result.id, b.id);
    }
}

TEST(BlockOperations, CombineDeltasAndScale)
{
    const LayoutBlock b = block("a", 10, 20, 30, 40, 0.5);
    const LayoutBlock x = block("x", 1, 2, 3, 4);
    const LayoutBlock y = block("y", 5, 6, 7, 8);
    // Position and width are taken from the first block, the vertical pair from the second, and
    // the rest, such as id, rotation and child, from b. A null block leaves b's own values for its
    // axis, as onlyY shows.
    const LayoutBlock both = combinedWith(b, &x, &y);
    EXPECT_EQ(both.id, b.id);
    EXPECT_DOUBLE_EQ(both.rotation, 0.5);
    EXPECT_EQ(both.child, b.child);
    EXPECT_DOUBLE_EQ(both.xPos, 1);
    EXPECT_DOUBLE_EQ(both.width, 3);
    EXPECT_DOUBLE_EQ(both.yPos, 6);
    EXPECT_DOUBLE_EQ(both.height, 8);
    const LayoutBlock onlyY = combinedWith(b, nullptr, &y);
    EXPECT_DOUBLE_EQ(onlyY.xPos, 10);
    EXPECT_DOUBLE_EQ(onlyY.width, 30);
    EXPECT_DOUBLE_EQ(onlyY.yPos, 6);

    // The deltas are the first block minus the second, and the factors apply to the horizontal and
    // the vertical pair in that order: (3 - 30) * 2 = -54 for the width, (6 - 20) * 10 = -140 for
    // yPos.
    const BlockDelta d = getDeltas(both, b).scaled(2, 10);
    EXPECT_DOUBLE_EQ(d.width, -54);
    EXPECT_DOUBLE_EQ(d.xPos, -18);
    EXPECT_DOUBLE_EQ(d.height, -320);
    EXPECT_DOUBLE_EQ(d.yPos, -140);
}

TEST(BlockOperations, GroupChildrenScaleWithTheGroup)
{
    MultiChildCanvasItem group;
    group.blocks = {block("g/a", 10, 20, 30, 40, 0.3), block("g/b", 0, 0, 100, 10)};
    group.elementPadding = EdgeInsets{1, 2, 3, 4};
    LayoutBlock g = block("g", 0, 0, 100, 100);
    g.child = makeView(group, EdgeInsets{5, 5, 5, 5});

    // The two arguments are ratios for width and height, and an empty one leaves its axis alone.
    // Positions inside the group scale as well as sizes, 10 to 15 and 30 to 45, while rotation and
    // both paddings stay.
    const LayoutBlock scaled = copyWithMultiChildUpdates(g, 1.5, std::nullopt);
    const auto *children = scaled.child->as<MultiChildCanvasItem>();
    ASSERT_NE(children, nullptr);
    ASSERT_EQ(children->blocks.size(), 2u);
    EXPECT_DOUBLE_EQ(children->blocks[0].xPos, 15);
    EXPECT_DOUBLE_EQ(children->blocks[0].width, 45);
    EXPECT_DOUBLE_EQ(children->blocks[0].yPos, 20);
    EXPECT_DOUBLE_EQ(children->blocks[0].height, 40);
    EXPECT_DOUBLE_EQ(children->blocks[0].rotation, 0.3);
    EXPECT_DOUBLE_EQ(children->blocks[1].width, 150);
    EXPECT_EQ(children->elementPadding, group.elementPadding);
    EXPECT_EQ(scaled.child->padding(), g.child->padding());
    // The block handed in keeps its own children.
    EXPECT_DOUBLE_EQ(g.child->as<MultiChildCanvasItem>()->blocks[0].xPos, 10);

    // From zero extent there is no ratio: the children stay rather than turning to NaN.
    const LayoutBlock fromZero = copyWithMultiChildUpdates(g, 5.0 / 0.0, 0.0 / 0.0);
    const auto &kept = fromZero.child->as<MultiChildCanvasItem>()->blocks[0];
    EXPECT_DOUBLE_EQ(kept.xPos, 10);
    EXPECT_DOUBLE_EQ(kept.height, 40);

    const LayoutBlock plain = block("p", 0, 0, 10, 10);
    EXPECT_EQ(copyWithMultiChildUpdates(plain, 2.0, 2.0).child, plain.child);
}

TEST(RotationOffset, KeepsTheUnrotatedCornerOfTheExample)
{
    // 100 by 50 at the origin, turned a quarter, widened to 120 by its bottom-right handle.
    const LayoutBlock before = block("a", 0, 0, 100, 50, std::numbers::pi / 2);
    LayoutBlock resized = before;
    resized.width = 120;
    // Widening moves the centre from (50, 25) to (60, 25), and the block turns about its centre.
    // The turned top-left corner therefore goes from (75, -25) to (85, -35), and the offset (-10,
    // 10) brings it back.
    const QPointF v = getRotationOffsetVector(before, resized);
    EXPECT_NEAR(v.x(), -10, 1e-9);
    EXPECT_NEAR(v.y(), 10, 1e-9);
    LayoutBlock moved = resized;
    moved.xPos += v.x();
    moved.yPos += v.y();
    // blockToSlide takes a point of the unturned block in slide coordinates, so the top-left
    // corner is passed as the block's own position: (0, 0) before and (-10, 10) after the move.
    const QPointF corner = blockToSlide(before, QPointF(0, 0));
    const QPointF after = blockToSlide(moved, QPointF(moved.xPos, moved.yPos));
    EXPECT_NEAR(after.x(), corner.x(), 1e-9);
    EXPECT_NEAR(after.y(), corner.y(), 1e-9);
}

TEST(RotatePoint, TurnsTheAnchorOffsetClockwise)
{
    // The offset is given with y pointing up and the result with y pointing down, so even a turn
    // of zero changes the sign: 10 above the anchor becomes -10. A quarter turn clockwise then
    // takes it to the right.
    const QPointF up = rotatePoint(QPointF(0, 10), 0);
    EXPECT_NEAR(up.x(), 0, 1e-12);
    EXPECT_NEAR(up.y(), -10, 1e-12);
    const QPointF right = rotatePoint(QPointF(0, 10), std::numbers::pi / 2);
    EXPECT_NEAR(right.x(), 10, 1e-12);
    EXPECT_NEAR(right.y(), 0, 1e-12);
}

} // namespace
} // namespace tavrel
