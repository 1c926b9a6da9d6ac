/*
 * Checks that painting a block from a kept picture looks the same as painting it directly with
 * paintBlock, and that pictures are made, reused and dropped when they should be. Most tests draw
 * on a white Surface and read count() to see whether a call made a new picture or reused one.
 * paint() returns false when it has drawn nothing, and the caller then has to paint the block
 * itself. A picture fits a block's view, size, turn and scale and the fraction of a device pixel
 * it lands on, so a move by whole pixels can reuse it.
 */
#include "core/layout-canvas/block_rasters.h"

#include "core/rendering/render_caches.h"

#include "canvas_test_support.h"
#include "support/image_difference.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tavrel {
namespace {

using test::worstDifference;

using test::block;

// Pixels that are not white: what a block left.
int inkOf(const QImage &image)
{
    // Surfaces start out opaque white, so any other value is something that was drawn, even a
    // faint edge.
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += image.pixel(x, y) != 0xffffffffu ? 1 : 0;
    return ink;
}

QImage noise(int side)
{
    // The pattern is the same on every run and neighbouring pixels differ strongly, so a picture
    // placed or sampled a fraction of a pixel off shows up as a large difference.
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, qRgb((x * 37) % 256, (y * 91) % 256, ((x ^ y) * 13) % 256));
    return image;
}

// The context only points at the caches, so they have to outlive it.
PaintContext contextAt(double scale, RenderCaches &caches)
{
    PaintContext context;
    context.renderScale.renderScale = scale;
    context.caches = &caches;
    return context;
}

// A white surface of the ratio whose painter has the origin a widget inside a window would have.
struct Surface
{
    explicit Surface(qreal ratio)
        : image(QSize(420, 300) * ratio, QImage::Format_ARGB32_Premultiplied)
    {
        // The image holds ratio times as many pixels each way, and with the ratio set a painter
        // still works in units of 420 by 300. Without it, the tests at ratio 2 would draw at half
        // the size.
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
    }
    QImage image;
};

TEST(BlockRastersTest, APictureOfABlockPaintsLikeTheBlock)
{
    TextElementStyle style;
    style.fontSize = 30;
    style.color = 0xff202040;
    TextElementStyle shadowed = style;
    shadowed.shadowXOffset = 60;
    shadowed.shadowYOffset = 40;
    shadowed.shadowBlurRadius = 4;
    shadowed.shadowColor = 0xff0000ffu;
    struct Case
    {
        const char *name;
        LayoutBlock block;
    };
    std::vector<Case> cases;
    {
        LayoutBlock text = block("text", 20.4, 30.7, 260, 70);
        text.child = makeView(TextElement::make(QStringLiteral("Tonight the role is"), style));
        cases.push_back({"text between pixels", text});
        // The shadow falls 60 right and 40 down, well outside a block only 50 high. A picture cut
        // to the block's own rectangle would lose part of it.
        LayoutBlock far = block("shadow", 20, 20, 200, 50);
        far.child = makeView(TextElement::make(QStringLiteral("Shadow"), shadowed));
        cases.push_back({"shadow far from its text", far});
        LayoutBlock photo = block("photo", 60.25, 40.5, 160, 120, 0.3);
        photo.child = makeView(ImageElement{noise(400)});
        cases.push_back({"turned photo", photo});
        LayoutBlock circle = block("circle", 100.6, 80.2, 120, 90, -0.2);
        // The fill is half transparent, so blending it twice, or onto anything but the surface's
        // white, would change the colour.
        circle.child =
            makeView(ShapeElement{ShapeElementType::circle, 0x803070c0u, 0xff000000u, 3.0});
        cases.push_back({"turned translucent circle", circle});
        // A block dragged inside out has no sensible picture size. It must still be handled, and
        // look as it does when painted directly.
        LayoutBlock negative = block("negative", 200, 150, -60, 40);
        cases.push_back({"negative width", negative});
    }
    for (const qreal ratio : {1.0, 2.0}) {
        // At 0.73 even whole slide positions land between device pixels, which scale 1 alone would
        // not try for each case.
        for (const double scale : {1.0, 0.73}) {
            for (const Case &each : cases) {
                SCOPED_TRACE(std::string(each.name) + " at ratio " + std::to_string(ratio) +
                             ", scale " + std::to_string(scale));
                RenderCaches caches;
                const PaintContext context = contextAt(scale, caches);
                Surface direct(ratio);
                Surface fromPicture(ratio);
                {
                    // The inner scopes end each painter before its image is read for the
                    // comparison.
                    QPainter painter(&direct.image);
                    painter.translate(13, 7);
                    paintBlock(painter, each.block, context);
                }
                BlockRasters rasters;
                {
                    QPainter painter(&fromPicture.image);
                    painter.translate(13, 7);
                    EXPECT_TRUE(rasters.paint(painter, each.block, context));
                }
                EXPECT_LE(worstDifference(fromPicture.image, direct.image), 2);
                // Two nearly white images could pass the comparison even if one of them lacked a
                // very faint block, so both must have ink or neither.
                EXPECT_EQ(inkOf(fromPicture.image) > 0, inkOf(direct.image) > 0);
                // At most one rather than exactly one, so a case that leaves nothing worth keeping
                // passes too.
                EXPECT_LE(rasters.count(), 1u);
            }
        }
    }
}

TEST(BlockRastersTest, ABlockMovedByWholeDevicePixelsKeepsItsPicture)
{
    RenderCaches caches;
    const PaintContext context = contextAt(1.0, caches);
    LayoutBlock photo = block("photo", 100, 50, 120, 90, 0.25);
    photo.child = makeView(ImageElement{noise(300)});
    BlockRasters rasters;
    Surface surface(2.0);
    QPainter painter(&surface.image);
    ASSERT_TRUE(rasters.paint(painter, photo, context));
    // Five slide units at scale 1 are ten device pixels at ratio 2.
    photo.xPos += 5;
    photo.yPos -= 10;
    ASSERT_TRUE(rasters.paint(painter, photo, context));
    // The move was 10 device pixels right and 20 up, both whole, so the first picture was drawn
    // again at the new place.
    EXPECT_EQ(rasters.count(), 1u);
    // A quarter of a unit is half a device pixel: another picture.
    photo.xPos += 0.25;
    ASSERT_TRUE(rasters.paint(painter, photo, context));
    EXPECT_EQ(rasters.count(), 2u);
    // So is another size, turn or scale.
    LayoutBlock wider = photo;
    wider.width += 1;
    ASSERT_TRUE(rasters.paint(painter, wider, context));
    ASSERT_TRUE(rasters.paint(painter, photo, contextAt(0.5, caches)));
    // The wider block added the third picture and the scale of 0.5 the fourth; the earlier ones
    // are still kept.
    EXPECT_EQ(rasters.count(), 4u);
    painter.end();

    // Moved, it is drawn where the block now stands.
    Surface direct(2.0);
    Surface fromPicture(2.0);
    photo.xPos = 180;
    {
        QPainter onDirect(&direct.image);
        paintBlock(onDirect, photo, context);
        QPainter onPicture(&fromPicture.image);
        BlockRasters fresh;
        LayoutBlock first = photo;
        first.xPos = 20;
        ASSERT_TRUE(fresh.paint(onPicture, first, context));
        // Wipes what the first position left, so the comparison sees only the picture drawn again
        // at 180, which is 160 units or 320 device pixels further right.
        fromPicture.image.fill(Qt::white);
        ASSERT_TRUE(fresh.paint(onPicture, photo, context));
        EXPECT_EQ(fresh.count(), 1u);
    }
    EXPECT_LE(worstDifference(fromPicture.image, direct.image), 2);
}

TEST(BlockRastersTest, ABlockInMotionGetsAPictureOnlyWhereItComesBack)
{
    RenderCaches caches;
    const PaintContext context = contextAt(0.73, caches);
    LayoutBlock moving = block("moving", 100, 50, 120, 90, 0.25);
    BlockRasters rasters;
    Surface surface(1.0);
    QPainter painter(&surface.image);
    using Making = BlockRasters::Making;
    // Steps that land the block on other fractions of a pixel, or give it another size, leave it
    // to be painted directly.
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        EXPECT_FALSE(rasters.paint(painter, moving, context, Making::whenAskedAgain));
        // Five units at scale 0.73 are 3.65 device pixels, so the left edge goes from 73 to 76.65
        // to 80.3 and so on, with another fraction at each step. No two requests in the loop are
        // for the same picture, so none is made.
        moving.xPos += 5.0;
        moving.width += step % 2;
    }
    EXPECT_EQ(rasters.count(), 0u);
    // Asked again for the same picture: it is made, and then kept.
    EXPECT_FALSE(rasters.paint(painter, moving, context, Making::whenAskedAgain));
    // The request just before was the first for this position and width, so it was only
    // remembered. This second one makes the picture and draws it, and the third finds it ready.
    EXPECT_TRUE(rasters.paint(painter, moving, context, Making::whenAskedAgain));
    EXPECT_TRUE(rasters.paint(painter, moving, context, Making::whenAskedAgain));
    EXPECT_EQ(rasters.count(), 1u);
    // A block at rest gets its picture at once.
    EXPECT_TRUE(rasters.paint(painter, block("still", 10, 10, 40, 40), context));
    EXPECT_EQ(rasters.count(), 2u);
    // A still canvas takes only the pictures there are, however often it asks.
    const LayoutBlock unseen = block("unseen", 200, 10, 40, 40);
    for (int ask = 0; ask < 3; ++ask)
        EXPECT_FALSE(rasters.paint(painter, unseen, context, Making::never));
    EXPECT_EQ(rasters.count(), 2u);
    // Making::never forbids new pictures, not the use of kept ones.
    EXPECT_TRUE(rasters.paint(painter, moving, context, Making::never));
}

TEST(BlockRastersTest, PhotosGetTheirPicturesSideBySideAsTheyWouldOneByOne)
{
    TextElementStyle style;
    style.fontSize = 24;
    std::vector<LayoutBlock> blocks;
    for (int i = 0; i < 4; ++i) {
        // The photos differ in content, turn and fraction of a pixel, so that none can borrow
        // another's picture and a mix-up between them would show.
        LayoutBlock photo =
            block("photo" + std::to_string(i), 20.3 + 90 * i, 30.6 + 40 * i, 120, 90, 0.2 * i);
        photo.child = makeView(ImageElement{noise(300 + 10 * i)});
        blocks.push_back(photo);
    }
    LayoutBlock text = block("text", 10, 200, 300, 60);
    text.child = makeView(TextElement::make(QStringLiteral("Tonight"), style));
    blocks.push_back(text);
    // The same photo twice at the same place needs one picture.
    blocks.push_back(blocks.front());
    using Making = BlockRasters::Making;
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        RenderCaches caches;
        const PaintContext context = contextAt(1.0, caches);
        Surface oneByOne(ratio);
        Surface fromPictures(ratio);
        BlockRasters rasters;
        {
            BlockRasters inTurn;
            QPainter painter(&oneByOne.image);
            painter.translate(13, 7);
            for (const LayoutBlock &each : blocks) {
                // Text is painted directly on both surfaces, so the comparison further down is
                // about the photos alone. The child is tested first, so paint() is not called for
                // text and makes no picture of it.
                if (!each.child->as<ImageElement>() || !inTurn.paint(painter, each, context))
                    paintBlock(painter, each, context);
            }
        }
        {
            QPainter painter(&fromPictures.image);
            painter.translate(13, 7);
            // Has to come before the painting and with the painter already moved to its final
            // origin, so that the pictures made here are the ones asked for in the loop.
            rasters.prepare(painter, blocks, context);
            // Six blocks give four pictures: the text is left out and the repeated photo shares
            // the first one's.
            EXPECT_EQ(rasters.count(), 4u);
            for (const LayoutBlock &each : blocks) {
                const bool isPhoto = each.child->as<ImageElement>() != nullptr;
                // With Making::never a true result means that prepare() had made this very
                // picture, and the false for the text shows that it made none there.
                EXPECT_EQ(rasters.paint(painter, each, context, Making::never), isPhoto);
                if (!isPhoto)
                    paintBlock(painter, each, context);
            }
        }
        // On this thread Qt may split a turned picture's rows among its own threads, which
        // rounds the sampling a few levels apart from painting the picture on a worker.
        EXPECT_LE(worstDifference(fromPictures.image, oneByOne.image), 8);
        // Still four, so painting made no further pictures.
        EXPECT_EQ(rasters.count(), 4u);
    }
}

TEST(BlockRastersTest, OnlyPicturesOfShownViewsAreKept)
{
    RenderCaches caches;
    const PaintContext context = contextAt(1.0, caches);
    const LayoutBlock a = block("a", 10, 10, 50, 40);
    const LayoutBlock b = block("b", 80, 10, 50, 40);
    BlockRasters rasters;
    Surface surface(1.0);
    QPainter painter(&surface.image);
    ASSERT_TRUE(rasters.paint(painter, a, context));
    ASSERT_TRUE(rasters.paint(painter, b, context));
    ASSERT_EQ(rasters.count(), 2u);
    EXPECT_GT(rasters.bytes(), 0u);
    // The same view at another place is still shown.
    LayoutBlock moved = b;
    moved.xPos = 300;
    // Pictures are kept by the view they show and not by position, so b's survives although b now
    // stands elsewhere, and a's goes because its view is not in the list.
    rasters.keepOnly(test::blocks({moved}));
    EXPECT_EQ(rasters.count(), 1u);
    rasters.clear();
    EXPECT_EQ(rasters.count(), 0u);
    EXPECT_EQ(rasters.bytes(), 0u);
}

// A text reaches far beyond its few letters; its picture keeps their pixels only, and paints
// like the block all the same.
TEST(BlockRastersTest, APictureKeepsLittleMoreThanItsInk)
{
    RenderCaches caches;
    const PaintContext context = contextAt(1.0, caches);
    TextElementStyle style;
    style.fontSize = 20.0;
    style.alignment = TextAlign::left;
    LayoutBlock text = block("t", 10, 10, 400, 200);
    text.child = makeView(TextElement::make(QStringLiteral("i"), style));
    BlockRasters rasters;
    Surface fromPicture(1.0);
    {
        QPainter painter(&fromPicture.image);
        ASSERT_TRUE(rasters.paint(painter, text, context));
    }
    ASSERT_EQ(rasters.count(), 1u);
    EXPECT_GT(rasters.bytes(), 0u);
    // A picture of the whole block would take 400 * 200 * 4 = 320000 bytes. A twentieth of that is
    // 16000 bytes, or 4000 pixels, which is ample for one letter and its margin.
    EXPECT_LT(rasters.bytes(), 400u * 200u * 4u / 20u);
    Surface direct(1.0);
    {
        QPainter painter(&direct.image);
        paintBlock(painter, text, context);
    }
    EXPECT_LE(worstDifference(fromPicture.image, direct.image), 2);
    // Guards against an empty pass: if the text drew nothing at all, the two surfaces would match
    // as well.
    EXPECT_GT(inkOf(direct.image), 0);
}

TEST(BlockRastersTest, TheBudgetDropsTheLeastRecentlyUsedPictures)
{
    RenderCaches caches;
    const PaintContext context = contextAt(1.0, caches);
    // Room for about two pictures of 100 by 100 pixels.
    BlockRasters rasters(2 * 110 * 110 * 4);
    Surface surface(1.0);
    QPainter painter(&surface.image);
    const LayoutBlock a = block("a", 10, 10, 100, 100);
    const LayoutBlock b = block("b", 120, 10, 100, 100);
    const LayoutBlock c = block("c", 230, 10, 100, 100);
    ASSERT_TRUE(rasters.paint(painter, a, context));
    ASSERT_TRUE(rasters.paint(painter, b, context));
    // Makes no new picture but marks a as the latest used, which leaves b as the one to drop when
    // c needs room.
    ASSERT_TRUE(rasters.paint(painter, a, context));
    ASSERT_TRUE(rasters.paint(painter, c, context));
    EXPECT_EQ(rasters.count(), 2u);
    EXPECT_LE(rasters.bytes(), 2u * 110u * 110u * 4u);
    // a was used after b, so b went.
    rasters.keepOnly(test::blocks({b}));
    EXPECT_EQ(rasters.count(), 0u);
}

TEST(BlockRastersTest, PaintersThatTurnOrRecordAndHugeBlocksAreLeftToTheRenderer)
{
    RenderCaches caches;
    const PaintContext context = contextAt(1.0, caches);
    const LayoutBlock a = block("a", 10, 10, 50, 40);
    BlockRasters rasters;
    Surface surface(1.0);
    {
        QPainter painter(&surface.image);
        // A kept picture is made of device pixels, so it can be shifted but not turned or mirrored
        // without being sampled again. Such painters are refused.
        painter.rotate(10);
        EXPECT_FALSE(rasters.paint(painter, a, context));
        painter.resetTransform();
        painter.scale(-1, 1);
        EXPECT_FALSE(rasters.paint(painter, a, context));
    }
    // A QPicture records drawing commands and has no pixels of its own that a picture could be
    // matched to.
    QPicture picture;
    {
        QPainter painter(&picture);
        EXPECT_FALSE(rasters.paint(painter, a, context));
    }
    LayoutBlock broken = a;
    // NaN gives no pixel position and a scale of zero no size, so both have to be refused before a
    // picture is measured or allocated.
    broken.xPos = std::nan("");
    {
        QPainter painter(&surface.image);
        EXPECT_FALSE(rasters.paint(painter, broken, context));
        PaintContext unusable = context;
        unusable.renderScale.renderScale = 0.0;
        EXPECT_FALSE(rasters.paint(painter, a, unusable));
        // A block larger than a slide at twice the pixels is painted where it is repainted.
        EXPECT_FALSE(rasters.paint(painter, block("huge", -10, -10, 2000, 1200), context));
    }
    EXPECT_EQ(rasters.count(), 0u);
    // A refusal must leave the surface untouched. The caller then paints the block itself, and
    // anything already drawn here would show twice.
    EXPECT_EQ(inkOf(surface.image), 0);
}

} // namespace
} // namespace tavrel
