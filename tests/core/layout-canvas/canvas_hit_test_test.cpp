/*
 * Checks which part of the layout canvas a point falls on, and where the lines of the grid are
 * drawn. The hit tests build a LayoutBlockMap, pass it to hitTestCanvas with the selected refs,
 * the open block, the render scale and a point in canvas pixels, and compare the kind, ref and
 * handle that come back. The grid tests first check line positions as numbers, then compare
 * painted images pixel by pixel. The tests share no state, so their order does not matter.
 */
#include "core/layout-canvas/canvas_hit_test.h"
#include "core/layout-canvas/grid_painter.h"

#include "canvas_test_support.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <numbers>
#include <string>

namespace tavrel {
namespace {

using test::block;
using test::blocks;
using test::ref;
using test::refs;
using Kind = CanvasHit::Kind;

TEST(CanvasHitTest, HandlesOfSelectedBlocksLieAboveEveryBlock)
{
    // b lies above a and covers a's bottom-right corner.
    const LayoutBlockMap map = blocks({block("a", 0, 0, 100, 100), block("b", 50, 50, 100, 100)});
    // The handle of a is centred on (100, 100), which is also inside b (50..150 on both axes), so
    // the result depends on handles going before blocks.
    const CanvasHit onCorner = hitTestCanvas(map, refs({"a"}), {}, 1.0, QPointF(100, 100));
    EXPECT_EQ(onCorner.kind, Kind::resizeHandle);
    EXPECT_EQ(onCorner.ref, ref("a"));
    EXPECT_EQ(onCorner.handle, ResizeHandleLocation::bottomRight);

    // Not selected: no handles, the upper block takes the press.
    const CanvasHit unselected = hitTestCanvas(map, {}, {}, 1.0, QPointF(100, 100));
    EXPECT_EQ(unselected.kind, Kind::block);
    EXPECT_EQ(unselected.ref, ref("b"));
    // The local point is measured from the block's own corner: 100 - 50 = 50 on each axis.
    EXPECT_EQ(unselected.blockLocal, QPointF(50, 50));

    // The handle is a circle of radius 6: its box corner misses.
    EXPECT_EQ(hitTestCanvas(map, refs({"a"}), {}, 1.0, QPointF(105, 105)).ref, ref("b"));
    // (104, 104) is about 5.7 from the corner and hits, while (105, 105) above is about 7.1 away
    // and falls through to b.
    EXPECT_EQ(hitTestCanvas(map, refs({"a"}), {}, 1.0, QPointF(104, 104)).kind, Kind::resizeHandle);
    EXPECT_EQ(hitTestCanvas(map, {}, {}, 1.0, QPointF(200, 10)).kind, Kind::backstop);
}

TEST(CanvasHitTest, EveryHandleAndTheRotateIcon)
{
    // At scale 2 the block covers x 200..400 and y 200..300 in canvas pixels, which is where the
    // points of the table lie.
    const LayoutBlockMap map = blocks({block("a", 100, 100, 100, 50)});
    const struct
    {
        QPointF point;
        ResizeHandleLocation handle;
    } rows[] = {
        {{200, 200}, ResizeHandleLocation::topLeft},
        {{300, 200}, ResizeHandleLocation::topCenter},
        {{400, 200}, ResizeHandleLocation::topRight},
        {{400, 250}, ResizeHandleLocation::middleRight},
        {{400, 300}, ResizeHandleLocation::bottomRight},
        {{300, 300}, ResizeHandleLocation::bottomCenter},
        {{200, 300}, ResizeHandleLocation::bottomLeft},
        {{200, 250}, ResizeHandleLocation::middleLeft},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(toString(row.handle));
        const CanvasHit hit = hitTestCanvas(map, refs({"a"}), {}, 2.0, row.point);
        EXPECT_EQ(hit.kind, Kind::resizeHandle);
        EXPECT_EQ(hit.handle, row.handle);
    }
    // The icon: 24 by 24, its top 50 pixels above the block; the trunk below it takes nothing.
    EXPECT_EQ(hitTestCanvas(map, refs({"a"}), {}, 2.0, QPointF(300, 160)).kind, Kind::rotateHandle);
    // The block's top is at 200, so the icon spans y 150..174: 160 is inside it, 185 is between
    // icon and block. The icon's size and distance are not multiplied by the scale of 2.
    EXPECT_EQ(hitTestCanvas(map, refs({"a"}), {}, 2.0, QPointF(300, 185)).kind, Kind::backstop);
}

// A handle keeps the name it has on the unturned block, wherever the turn takes it. In the rotate
// check, 38 is 50 - 12, the distance from the block's edge to the middle of the icon.
TEST(CanvasHitTest, TurnedBlocksAreHitInTheirOwnFrame)
{
    // 200 by 100 about its centre (200, 150), a quarter turn: it covers x 150..250, y 50..250.
    const LayoutBlockMap map = blocks({block("a", 100, 100, 200, 100, std::numbers::pi / 2)});
    // The unturned box covers x 100..300 and y 100..200, so this point lies only in the turned box
    // and the next one only in the unturned box.
    EXPECT_EQ(hitTestCanvas(map, {}, {}, 1.0, QPointF(200, 60)).kind, Kind::block);
    EXPECT_EQ(hitTestCanvas(map, {}, {}, 1.0, QPointF(110, 150)).kind, Kind::backstop);
    // The unrotated top-left corner turned clockwise lands at the top right.
    const CanvasHit corner = hitTestCanvas(map, refs({"a"}), {}, 1.0, QPointF(250, 50));
    EXPECT_EQ(corner.kind, Kind::resizeHandle);
    EXPECT_EQ(corner.handle, ResizeHandleLocation::topLeft);
    // The rotate icon stands to the right.
    EXPECT_EQ(hitTestCanvas(map, refs({"a"}), {}, 1.0, QPointF(250 + 38, 150)).kind,
              Kind::rotateHandle);
}

TEST(CanvasHitTest, ZeroWidthBlockHasAllHandlesAndTheOpenBlockLetsPressesThrough)
{
    const LayoutBlockMap zero = blocks({block("a", 100, 100, 0, 50)});
    const CanvasHit left = hitTestCanvas(zero, refs({"a"}), {}, 1.0, QPointF(100, 125));
    EXPECT_EQ(left.kind, Kind::resizeHandle);
    // Left and right handles lie on each other; the later one built (middleLeft) is on top.
    EXPECT_EQ(left.handle, ResizeHandleLocation::middleLeft);
    // Three handles meet at this end, and topRight wins because it is built after topLeft and
    // topCenter.
    EXPECT_EQ(hitTestCanvas(zero, refs({"a"}), {}, 1.0, QPointF(100, 100)).handle,
              ResizeHandleLocation::topRight);

    const LayoutBlockMap stack =
        blocks({block("low", 0, 0, 100, 100), block("open", 0, 0, 100, 100)});
    // Both blocks cover the point and open is the upper one, but as the open block it is passed
    // over and the press reaches low.
    const CanvasHit through =
        hitTestCanvas(stack, refs({"open"}), ref("open"), 1.0, QPointF(50, 50));
    EXPECT_EQ(through.kind, Kind::block);
    EXPECT_EQ(through.ref, ref("low"));
    // The open block gets no handles although it is selected; (0, 0) would otherwise be its
    // topLeft handle.
    EXPECT_NE(hitTestCanvas(stack, refs({"open"}), ref("open"), 1.0, QPointF(0, 0)).kind,
              Kind::resizeHandle);
}

TEST(GridPainter, LinesEveryTwentyUnitsFromTheCentre)
{
    const GridPainter::Lines full = GridPainter(1.0).lines(QSizeF(1920, 1080));
    ASSERT_EQ(full.vertical.size(), 96u);
    // Lines come in pairs, left then right of the centre at 960, going outwards. For k = 48 they
    // are 0 and 1920, so lines exactly on the edges count. The centre line itself is not in the
    // list.
    for (int k = 1; k <= 48; ++k) {
        EXPECT_DOUBLE_EQ(full.vertical[2 * (k - 1)], 960 - 20 * k);
        EXPECT_DOUBLE_EQ(full.vertical[2 * (k - 1) + 1], 960 + 20 * k);
    }
    EXPECT_EQ(full.horizontal.size(), 2u * 27u);

    // The spacing follows the scale: 20 * 0.5 = 10 around a centre at 480, so half the size holds
    // the same 48 pairs, from 470 out to 960.
    const GridPainter::Lines half = GridPainter(0.5).lines(QSizeF(960, 540));
    ASSERT_EQ(half.vertical.size(), 96u);
    EXPECT_DOUBLE_EQ(half.vertical[0], 470);
    EXPECT_DOUBLE_EQ(half.vertical[95], 960);

    EXPECT_TRUE(GridPainter(0.0).lines(QSizeF(100, 100)).vertical.empty());
    EXPECT_TRUE(GridPainter(1.0 / 0.0).lines(QSizeF(100, 100)).horizontal.empty());
}

TEST(GridPainter, AGridCutToWhatIsRepaintedHasTheWholeGridsPixelsThere)
{
    const QSizeF size(640, 360);
    // Parts on lines, between them, across the centre cross, at the edges and beyond them.
    const std::vector<QRectF> parts = {QRectF(100, 60, 90, 70),         QRectF(315.5, 175.3, 12, 9),
                                       QRectF(0, 0, 40, 360),           QRectF(600, 300, 100, 100),
                                       QRectF(-30, -30, 50, 50),        QRectF(321, 0, 1, 360),
                                       QRectF(250.25, 100.75, 0.5, 0.5)};
    for (const qreal ratio : {1.0, 2.0}) {
        // At 0.37 the spacing is 7.4, so most lines do not fall on whole pixels.
        for (const double scale : {1.0, 0.37}) {
            for (const QRectF &part : parts) {
                SCOPED_TRACE(std::to_string(ratio) + " " + std::to_string(scale) + " at " +
                             std::to_string(part.x()) + "," + std::to_string(part.y()));
                // Paints under the same clip with and without a cut. Outside part both images stay
                // white, so a difference can only come from what the cut changes inside part.
                auto painted = [&](std::optional<QRectF> cut) {
                    QImage image(QSize(640, 360) * ratio, QImage::Format_ARGB32_Premultiplied);
                    // Set before the painter is opened, so that drawing uses the same 640 by 360
                    // logical units at either ratio.
                    image.setDevicePixelRatio(ratio);
                    image.fill(Qt::white);
                    QPainter painter(&image);
                    painter.setClipRect(part);
                    GridPainter(scale).paint(painter, size, cut);
                    return image;
                };
                EXPECT_EQ(painted(part), painted(std::nullopt));
            }
        }
    }
}

} // namespace
} // namespace tavrel
