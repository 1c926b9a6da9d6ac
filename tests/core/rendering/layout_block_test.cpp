/*
 * Checks two small value types of the renderer. A block built from signed sizes must give a
 * normalised rectangle, and a copy changes just the fields it is given. A scale must report when
 * it differs and whether it can be drawn with.
 */
#include "core/rendering/element_views.h"
#include "core/rendering/layout_block.h"
#include "core/rendering/render_scale.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavrel;

TEST(LayoutBlock, RectangleOrdersItsCorners)
{
    // The width of -30 runs left from x = 10, so the rectangle spans -20 to 10, while the height
    // of 40 runs down from 20 to 60.
    const LayoutBlock block{ElementRef::fromSingle("a"), nullptr, 10, 20, -30, 40, 0};
    const QRectF rect = block.rectangle();
    EXPECT_DOUBLE_EQ(rect.left(), -20);
    EXPECT_DOUBLE_EQ(rect.top(), 20);
    EXPECT_DOUBLE_EQ(rect.right(), 10);
    EXPECT_DOUBLE_EQ(rect.bottom(), 60);

    const LayoutBlock upsideDown{ElementRef::fromSingle("a"), nullptr, 5, 5, 10, -10, 0};
    EXPECT_EQ(upsideDown.rectangle(), QRectF(5, -5, 10, 10));
}

TEST(LayoutBlock, CopyWithKeepsTheIdAndWhatIsNotGiven)
{
    const auto view = makeView(EmptyBox{});
    const LayoutBlock block{ElementRef::fromString("g/a"), view, 1, 2, 3, 4, 0.5};
    const LayoutBlock moved = block.copyWith({.xPos = 10.0, .yPos = 20.0});
    EXPECT_EQ(moved.id, block.id);
    EXPECT_EQ(moved.child, view);
    EXPECT_EQ(moved.xPos, 10.0);
    EXPECT_EQ(moved.yPos, 20.0);
    EXPECT_EQ(moved.width, 3.0);
    EXPECT_EQ(moved.height, 4.0);
    EXPECT_EQ(moved.rotation, 0.5);

    const auto other = makeView(EmptyBox{});
    // A rotation of 0.0 must count as given, not as absent, or the old 0.5 would stay.
    const LayoutBlock resized =
        block.copyWith({.child = other, .height = 8.0, .rotation = 0.0, .width = 6.0});
    EXPECT_EQ(resized.child, other);
    EXPECT_EQ(resized.width, 6.0);
    EXPECT_EQ(resized.height, 8.0);
    EXPECT_EQ(resized.rotation, 0.0);
    EXPECT_EQ(resized.xPos, 1.0);
}

TEST(RenderScale, RedrawsWhenTheScaleChangesOrIsNotANumber)
{
    EXPECT_FALSE(RenderScale::updateShouldNotify({2.0}, {2.0}));
    EXPECT_TRUE(RenderScale::updateShouldNotify({2.0}, {4.0}));
    // NaN is unequal even to itself, so two NaN scales still ask for a redraw.
    EXPECT_TRUE(RenderScale::updateShouldNotify({NAN}, {NAN}));
    EXPECT_TRUE(RenderScale::updateShouldNotify({1.0}, {NAN}));

    EXPECT_TRUE(RenderScale{0.1}.isDrawable());
    for (double bad : {0.0, -1.0, double(NAN), double(INFINITY)})
        EXPECT_FALSE(RenderScale{bad}.isDrawable()) << bad;
}
