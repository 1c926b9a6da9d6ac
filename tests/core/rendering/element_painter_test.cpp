/*
 * Paints small slides into images and judges the painter by the pixels: where ink lands, what
 * colour a point has, how many pixels are dark or red. The usual path is blocksOf, then paintSlide
 * at one or more render scales, then inkBounds or expectPixel against slide units multiplied by
 * the scale, with tolerances for antialiased edges and font differences. Some tests go below that
 * path and call the shadow functions, drawImageContained with its cache, paintedBounds, or
 * paintBlock on a painter with its own device pixel ratio. Wherever several scales are tried, the
 * picture must stay the same slide, just larger or smaller.
 */
#include "render_test_support.h"

#include "core/rendering/element_painter.h"
#include "core/rendering/image_drawing.h"
#include "core/rendering/material_icons.h"
#include "core/rendering/render_caches.h"
#include "core/rendering/shadow_blur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace tavrel;
using namespace tavrel::testing;

namespace {

LayoutBlockMap blocksOf(const std::vector<LayoutElementModel> &elements,
                        const ElementBuildOptions &options = {})
{
    return buildElements(mapOf(elements), options);
}

// The failure message adds the position and the colour found, since EXPECT_TRUE alone would just
// report false. Pass a tolerance of 0 where no blending may occur, and a larger one at antialiased
// edges.
void expectPixel(const QImage &image, int x, int y, Argb expected, int tolerance = 8)
{
    EXPECT_TRUE(near(image.pixel(x, y), expected, tolerance))
        << "at (" << x << ", " << y << "): " << describe(image.pixel(x, y));
}

} // namespace

TEST(ElementPainter, SquaresFillTheirBoxAtEveryScale)
{
    const LayoutBlockMap blocks = blocksOf({element("s", shape(kRed), 10, 10, 50, 30)});
    for (double scale : {1.0, 2.0, 0.5}) {
        SCOPED_TRACE(scale);
        const QImage image = paintSlide(blocks, 200, 200, scale);
        // QRect::right() and bottom() name the last pixel inside, so 1 is added before comparing
        // with the far edges, 10 + 50 = 60 and 10 + 30 = 40.
        const QRect ink = inkBounds(image);
        EXPECT_NEAR(ink.left(), 10 * scale, 1);
        EXPECT_NEAR(ink.top(), 10 * scale, 1);
        EXPECT_NEAR(ink.right() + 1, 60 * scale, 1);
        EXPECT_NEAR(ink.bottom() + 1, 40 * scale, 1);
        expectPixel(image, static_cast<int>(35 * scale), static_cast<int>(25 * scale), kRed);
    }
}

TEST(ElementPainter, OutlinesAreDrawnInsideOnlyForPositiveWeights)
{
    for (double weight : {0.0, -3.0, 4.0}) {
        SCOPED_TRACE(weight);
        const LayoutBlockMap blocks =
            blocksOf({element("s", shape(kRed, weight, kBlue), 10, 10, 60, 60)});
        for (double scale : {1.0, 3.0}) {
            SCOPED_TRACE(scale);
            const QImage image = paintSlide(blocks, 260, 260, scale);
            // The box runs from 10 to 70 and the outline of weight 4 from 10 to 14, so 11 lies in
            // the outline and 40 in the fill. An outline centred on the edge would begin at 8 and
            // colour the pixel at 9, which has to stay white. For weights 0 and -3 the pixel at 11
            // shows the plain fill.
            const int edge = static_cast<int>(std::lround(11 * scale));
            const int middle = static_cast<int>(std::lround(40 * scale));
            expectPixel(image, edge, middle, weight > 0 ? kBlue : kRed);
            expectPixel(image, middle, middle, kRed);
            // Nothing outside the box.
            expectPixel(image, static_cast<int>(9 * scale), middle, kWhite);
            if (weight > 0) {
                // The outline is 4 units wide: the pixel just inside it is the fill.
                expectPixel(image, static_cast<int>(std::lround(14.5 * scale)), middle, kRed, 40);
            }
        }
    }
}

TEST(ElementPainter, CirclesAreEllipsesInTheirBox)
{
    const LayoutBlockMap blocks = blocksOf(
        {element("c", shape(kGreen, 0, kBlack, ShapeElementType::circle), 0, 0, 200, 100)});
    const QImage image = paintSlide(blocks, 200, 100, 1.0);
    expectPixel(image, 100, 50, kGreen);
    expectPixel(image, 100, 2, kGreen);
    expectPixel(image, 2, 50, kGreen, 90);
    // Inside the box but outside the ellipse around (100, 50): 95/100 squared plus 45/50 squared
    // is about 1.71, more than 1. A filled rectangle would fail here.
    expectPixel(image, 5, 5, kWhite);
    expectPixel(image, 195, 95, kWhite);
}

TEST(ElementPainter, PaddingsScaleWithTheRenderScale)
{
    LayoutElementModel padded = element("s", shape(kRed), 0, 0, 100, 100);
    padded.leftPadding = 10;
    padded.rightPadding = 20;
    padded.topPadding = 5;
    const LayoutBlockMap blocks = blocksOf({padded});
    // The padded shape covers 10 to 80 across, since 100 - 20 = 80. A padding that ignored the
    // scale would begin at pixel 10 for every scale, where 40 is due at scale 4 and 1 at scale
    // 0.1.
    for (double scale : {1.0, 4.0, 0.1}) {
        SCOPED_TRACE(scale);
        const QImage image = paintSlide(blocks, 400, 400, scale);
        const QRect ink = inkBounds(image);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(ink.left(), 10 * scale, 1);
        EXPECT_NEAR(ink.right() + 1, 80 * scale, 1);
        EXPECT_NEAR(ink.top(), 5 * scale, 1);
    }
}

TEST(ElementPainter, RotationTurnsClockwiseAboutTheCentre)
{
    LayoutElementModel bar = element("s", shape(kRed), 50, 90, 100, 20);
    // Rotation is in radians. The bar is centred on (100, 100), so a quarter turn swaps its
    // extents about that point: 20 wide from 90 to 110 and 100 high from 50 to 150. Turning about
    // the top left corner would move it elsewhere.
    bar.rotation = std::numbers::pi / 2;
    const QImage upright = paintSlide(blocksOf({bar}), 200, 200, 1.0);
    const QRect ink = inkBounds(upright);
    EXPECT_NEAR(ink.left(), 90, 1);
    EXPECT_NEAR(ink.right() + 1, 110, 1);
    EXPECT_NEAR(ink.top(), 50, 1);
    EXPECT_NEAR(ink.bottom() + 1, 150, 1);

    // A quarter of a turn less: a square turned 45 degrees clockwise reaches its corners out.
    LayoutElementModel square = element("s", shape(kRed), 50, 50, 100, 100);
    square.rotation = std::numbers::pi / 4;
    const QImage diamond = paintSlide(blocksOf({square}), 200, 200, 1.0);
    // Half the diagonal of the square is about 70.7, so its top corner reaches up to about y 29
    // and the pixel at 32 is filled. The point (55, 55) lay in the square before the turn; it is
    // 45 away on both axes, 90 in sum, and so falls outside the diamond.
    expectPixel(diamond, 100, 2 + 30, kRed);
    expectPixel(diamond, 55, 55, kWhite);
}

TEST(ElementPainter, GroupChildrenArePlacedInsideTheGroupPadding)
{
    // Padding 10 on every side: a child at x 0 stands 20 from the group's outer edge and a child
    // 100 wide draws 60 wide.
    LayoutElementModel grouped =
        element("g", group({element("g/s", shape(kRed), 0, 0, 100, 100)}), 30, 30, 200, 200);
    grouped.leftPadding = grouped.rightPadding = grouped.topPadding = grouped.bottomPadding = 10;
    const LayoutBlockMap blocks = blocksOf({grouped});
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const QImage image = paintSlide(blocks, 600, 600, scale);
        const QRect ink = inkBounds(image);
        // The padding counts twice on each side: 30 + 10 + 10 = 50 for the near edge and 100 - 4 *
        // 10 = 60 for the size. Applying it once would give 40 and 80.
        EXPECT_NEAR(ink.left(), (30 + 20) * scale, 1);
        EXPECT_NEAR(ink.top(), (30 + 20) * scale, 1);
        EXPECT_NEAR(ink.width(), 60 * scale, 1);
        EXPECT_NEAR(ink.height(), 60 * scale, 1);
    }

    // Without padding, children stand at their own positions inside the group's box.
    const LayoutBlockMap plain = blocksOf(
        {element("g", group({element("g/s", shape(kRed), 15, 5, 10, 10)}), 100, 100, 50, 50)});
    const QRect ink = inkBounds(paintSlide(plain, 300, 300, 1.0));
    // All edges fall on whole pixels at scale 1, so the comparison can be exact: 100 + 15 and 100
    // + 5.
    EXPECT_EQ(ink, QRect(115, 105, 10, 10));
}

TEST(ElementPainter, TextIsAlignedInItsBox)
{
    struct Row
    {
        TextAlign alignment;
        double expectedLeft;
        double expectedRight;
    };
    // A short word in a box from 100 to 700: left and start hug the left edge, right and end the
    // right edge, center and justify stay in the middle.
    const std::vector<Row> rows = {
        {TextAlign::left, 100, -1}, {TextAlign::start, 100, -1}, {TextAlign::right, -1, 700},
        {TextAlign::end, -1, 700},  {TextAlign::center, -1, -1}, {TextAlign::justify, -1, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(toString(row.alignment));
        const LayoutBlockMap blocks =
            blocksOf({element("t", text("Hello", 48, row.alignment), 100, 50, 600, 200)});
        const QImage image = paintSlide(blocks, 800, 300, 1.0);
        // The high tolerance leaves out the faint antialiased fringe, so the bounds follow the
        // solid part of the letters.
        const QRect ink = inkBounds(image, kWhite, 100);
        ASSERT_FALSE(ink.isEmpty());
        if (row.expectedLeft >= 0) {
            EXPECT_NEAR(ink.left(), row.expectedLeft, 6);
        }
        if (row.expectedRight >= 0) {
            EXPECT_NEAR(ink.right() + 1, row.expectedRight, 6);
        }
        if (row.expectedLeft < 0 && row.expectedRight < 0) {
            EXPECT_NEAR(ink.center().x(), 400, 4);
        }
        // Vertically centred.
        EXPECT_NEAR((ink.top() + ink.bottom()) / 2.0, 150, 10);
    }
}

TEST(ElementPainter, TextLooksTheSameAtEveryScale)
{
    const LayoutBlockMap blocks =
        blocksOf({element("t", text("Tonight's performance of\nRomeo and Juliet will feature", 40),
                          20, 20, 500, 300)});
    const QRect one = inkBounds(paintSlide(blocks, 600, 400, 1.0), kWhite, 100);
    const QRect four = inkBounds(paintSlide(blocks, 2400, 1600, 4.0), kWhite, 100);
    // At a tenth of the size the 40 unit font is 4 pixels high and its strokes turn pale, so a
    // lower tolerance is needed to count them as ink. One pixel here stands for ten units, which
    // is why the comparisons below allow 12.
    const QRect tenth = inkBounds(paintSlide(blocks, 60, 40, 0.1), kWhite, 30);
    ASSERT_FALSE(one.isEmpty());
    // Dividing by the scale brings the bounds back to slide units. A different line break at scale
    // 4 would shift the right or bottom edge by far more than 1.5.
    EXPECT_NEAR(four.left() / 4.0, one.left(), 1.5);
    EXPECT_NEAR(four.right() / 4.0, one.right(), 1.5);
    EXPECT_NEAR(four.top() / 4.0, one.top(), 1.5);
    EXPECT_NEAR(four.bottom() / 4.0, one.bottom(), 1.5);
    // The thumbnail breaks where the others do: same number of lines, so the same height.
    EXPECT_NEAR(tenth.height() * 10.0, one.height(), 12);
    EXPECT_NEAR(tenth.width() * 10.0, one.width(), 12);
}

TEST(ElementPainter, TextTallerThanItsBoxStartsAtTheTopAndIsCut)
{
    // Four lines of 40 units need well over the 60 units of the box, which spans 100 to 160.
    // Centred like shorter text, they would begin above the box and the first line would be lost.
    // The limits on the ink's top and bottom check the start at the top and the cut at the lower
    // edge.
    const LayoutBlockMap blocks =
        blocksOf({element("t", text("one\ntwo\nthree\nfour", 40), 50, 100, 300, 60)});
    const QRect ink = inkBounds(paintSlide(blocks, 400, 300, 1.0), kWhite, 100);
    // The first line's lowercase letters start below the line's top.
    EXPECT_GE(ink.top(), 100);
    EXPECT_LE(ink.top(), 120);
    EXPECT_LE(ink.bottom(), 160);
}

TEST(ElementPainter, ShadowsNeedAnOffset)
{
    auto shadowed = [](double dx, double dy, double blur) {
        TextElementModel model = text("Shadow", 60);
        model.style.shadowColor = kRed;
        model.style.shadowXOffset = dx;
        model.style.shadowYOffset = dy;
        model.style.shadowBlurRadius = blur;
        return blocksOf({element("t", model, 0, 0, 400, 200)});
    };
    auto redPixels = [](const QImage &image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Strong red with weak green and blue also takes in softened edges of the shadow,
                // but no grey from the edges of the black text.
                count += (c.red() > 200 && c.green() < 150 && c.blue() < 150) ? 1 : 0;
            }
        return count;
    };

    // With both offsets at zero there is no shadow at all, even though the blur radius is 12.
    EXPECT_EQ(redPixels(paintSlide(shadowed(0, 0, 12), 400, 200, 1.0)), 0);

    // A sharp shadow is the text again, further down.
    const QImage sharp = paintSlide(shadowed(0, 8, 0), 400, 200, 1.0);
    EXPECT_GT(redPixels(sharp), 300);
    const QRect black = inkBounds(paintSlide(shadowed(0, 0, 0), 400, 200, 1.0), kWhite, 100);
    const QRect both = inkBounds(sharp, kWhite, 100);
    // The shadow copies the text 8 units lower, so the lowest ink moves down by that amount.
    EXPECT_NEAR(both.bottom() - black.bottom(), 8, 1.5);
}

TEST(ElementPainter, BlurredShadowsSpreadAndFadeAlikeAtEveryScale)
{
    TextElementModel model = text("I", 120);
    // The text is fully transparent, so all ink comes from the shadow. The offset of 0.001 is
    // there because a shadow without any offset is not drawn; it is too small to move the result.
    model.style.color = 0x00000000;
    model.style.shadowColor = kBlack;
    model.style.shadowYOffset = 0.001;
    model.style.shadowBlurRadius = 20;
    const LayoutBlockMap blocks = blocksOf({element("t", model, 0, 0, 300, 300)});
    const QImage sharpImage = [&] {
        TextElementModel sharpModel = model;
        sharpModel.style.shadowBlurRadius = 0;
        return paintSlide(blocksOf({element("t", sharpModel, 0, 0, 300, 300)}), 300, 300, 1.0);
    }();
    // The same shadow without blur gives the glyph's own edges, against which the spread is
    // measured.
    const QRect sharp = inkBounds(sharpImage, kWhite, 30);

    for (double scale : {1.0, 4.0}) {
        SCOPED_TRACE(scale);
        const QImage image =
            paintSlide(blocks, static_cast<int>(300 * scale), static_cast<int>(300 * scale), scale);
        const QRect blurred = inkBounds(image, kWhite, 30);
        // Spread beyond the glyph by several units, but not much beyond three deviations.
        EXPECT_LT(blurred.left() / scale, sharp.left() - 4);
        EXPECT_GT(blurred.left() / scale, sharp.left() - 40);
        // The stem of the I is darker in its middle than at the blurred edge, and never black.
        const QColor middle =
            image.pixelColor(static_cast<int>(150 * scale), static_cast<int>(150 * scale));
        EXPECT_LT(middle.red(), 200);
        EXPECT_GT(middle.red(), 20);
    }
}

TEST(ElementPainter, WideBlursCostNoMoreThanTheDevice)
{
    // A blur of thousands of units covers millions of device pixels; only those on the device
    // may be worked out, and a blur too wide to compute draws nothing.
    ShadowMask mask;
    mask.width = 4;
    mask.height = 4;
    mask.alpha.assign(16, 255);
    std::vector<std::uint32_t> buffer;
    QPoint corner;
    // The target is a million units wide and centred on the origin, so it covers the whole 40 x 30
    // device. The result must be cut to just that area, with its corner at (0, 0) and at most 1200
    // values in the working buffer.
    const QImage clipped = colorizeShadowOnto(mask, kRed, QRectF(-5e5, -5e5, 1e6, 1e6),
                                              QRect(0, 0, 40, 30), &corner, buffer);
    EXPECT_EQ(clipped.size(), QSize(40, 30));
    EXPECT_EQ(corner, QPoint(0, 0));
    EXPECT_LE(buffer.size(), 40u * 30u);
    // An extent of 2e30 does not fit an int, so it has to be clipped before it is turned into
    // pixel counts. An empty image would be accepted too; a larger one than the device would not.
    EXPECT_TRUE(colorizeShadowOnto(mask, kRed, QRectF(-1e30, 0, 2e30, 10), QRect(0, 0, 40, 30),
                                   &corner, buffer)
                    .size()
                    .width() <= 40);
    // The target lies wholly beyond the device, so there is nothing to colour and a null image
    // comes back.
    EXPECT_TRUE(colorizeShadowOnto(mask, kRed, QRectF(100, 100, 10, 10), QRect(0, 0, 40, 30),
                                   &corner, buffer)
                    .isNull());
    // The same limit for a shadow placed through a transform, here with a scale factor whose
    // square is already too large for a double.
    EXPECT_TRUE(colorizeShadowTransformed(mask, kRed, QTransform::fromScale(1e300, 1e300),
                                          QRect(0, 0, 40, 30), &corner, buffer)
                    .size()
                    .width() <= 40);

    // The first radius is far larger than the slide, the second so large that its square overflows
    // a double. Each is painted upright and turned. Since the text is transparent, any ink found
    // would come from the shadow.
    for (double blur : {1e4, 1e300}) {
        SCOPED_TRACE(blur);
        TextElementModel model = text("Glow", 60);
        model.style.color = 0x00000000;
        model.style.shadowColor = kRed;
        model.style.shadowYOffset = 4;
        model.style.shadowBlurRadius = blur;
        for (double rotation : {0.0, 0.3}) {
            LayoutElementModel placed = element("t", model, 0, 0, 400, 200);
            placed.rotation = rotation;
            const QImage image = paintSlide(blocksOf({placed}), 400, 200, 1.0);
            // Spread that thin, the shadow all but vanishes.
            EXPECT_EQ(inkBounds(image, kWhite, 16), QRect());
        }
    }
}

TEST(ElementPainter, HeadshotFallbacksAreFramedIcons)
{
    RenderTheme theme;
    // Stops the test at once if the icon font is missing, because the pixel checks below would
    // otherwise fail without naming the cause.
    ASSERT_FALSE(materialIconPath(MaterialIcon::person).isEmpty())
        << "the Material icon font is not installed";
    std::vector<QImage> images;
    for (HeadshotFallbackReason reason :
         {HeadshotFallbackReason::noActor, HeadshotFallbackReason::noPhoto,
          HeadshotFallbackReason::noTrack}) {
        SCOPED_TRACE(toString(reason));
        LayoutBlockMap blocks;
        // The block is put together by hand, so each reason can be shown without a cast that leads
        // to it.
        blocks.insert(ElementRef::fromSingle("h"),
                      LayoutBlock{ElementRef::fromSingle("h"), makeView(HeadshotFallback{reason}),
                                  0, 0, 100, 100, 0});
        // The box of 100 units at scale 2 fills the whole image. The blue background makes the
        // area outside the rounded corners tell apart from both border and surface.
        const QImage image = paintSlide(blocks, 200, 200, 2.0, kBlue);
        // Grey border 4 units (8 pixels) wide, rounded corners leave the very corner alone.
        expectPixel(image, 4, 100, 0xff9e9e9e, 12);
        expectPixel(image, 196, 100, 0xff9e9e9e, 12);
        expectPixel(image, 0, 0, kBlue, 12);
        // The surface colour inside, and a dark icon taking up a good share of it.
        expectPixel(image, 12, 12, theme.surfaceColor, 12);
        const int dark = countPixels(image, 0xff222222, 60);
        // 2000 of the 40000 pixels is a twentieth of the box, far more than stray dark edge pixels
        // would give.
        EXPECT_GT(dark, 2000);
        images.push_back(image);
    }
    // Each reason must have an icon of its own; two reasons sharing one would give equal images.
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[1], images[2]);
    EXPECT_NE(images[0], images[2]);
}

TEST(ElementPainter, ImagesFitInsideTheirBoxKeepingTheirShape)
{
    FakeImageSource images;
    // 2 x 1 checks of red and blue.
    QImage checks(2, 1, QImage::Format_ARGB32_Premultiplied);
    checks.setPixel(0, 0, QColor(Qt::red).rgba());
    checks.setPixel(1, 0, QColor(Qt::blue).rgba());
    images.add(SlideImageKind::image, "pic", checks);
    ElementBuildOptions options;
    options.images = &images;
    const LayoutBlockMap blocks = blocksOf(
        {element("i", ImageElementModel{ImageRef{"pic", ".png"}}, 0, 0, 100, 100)}, options);

    // The picture of 2 x 1 is enlarged 50 times to 100 x 50 and covers y 25 to 75. Without
    // filtering the colours meet exactly between the pixels 49 and 50, so no tolerance is allowed
    // there.
    const QImage nearest = paintSlide(blocks, 100, 100, 1.0, kWhite, ImageFilterQuality::none);
    // 100 x 50 in the middle of the box, white bands above and below.
    expectPixel(nearest, 50, 10, kWhite);
    expectPixel(nearest, 50, 90, kWhite);
    expectPixel(nearest, 10, 50, kRed, 0);
    expectPixel(nearest, 49, 50, kRed, 0);
    expectPixel(nearest, 50, 50, kBlue, 0);

    // Smoothing blends the two checks at their border.
    const QImage smooth = paintSlide(blocks, 100, 100, 1.0, kWhite, ImageFilterQuality::medium);
    const QColor blended = smooth.pixelColor(50, 50);
    EXPECT_GT(blended.red(), 40);
    EXPECT_GT(blended.blue(), 40);
}

TEST(ElementPainter, BigReductionsAverageThePicture)
{
    // Fine stripes shrunk ten times must come out as their average, not as one of the stripes.
    QImage stripes(400, 400, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            stripes.setPixel(x, y, (x % 2) ? QColor(Qt::black).rgba() : QColor(Qt::white).rgba());
    FakeImageSource images;
    images.add(SlideImageKind::image, "stripes", stripes);
    ElementBuildOptions options;
    options.images = &images;
    const LayoutBlockMap blocks = blocksOf(
        {element("i", ImageElementModel{ImageRef{"stripes", ".png"}}, 0, 0, 400, 400)}, options);
    // Each target pixel covers ten columns, five white and five black, so the average is about
    // 128, while picking single source pixels gives 0 or 255. The background is red, so the check
    // on green also shows that the picture was drawn.
    const QImage image = paintSlide(blocks, 40, 40, 0.1, kRed, ImageFilterQuality::medium);
    const QColor middle = image.pixelColor(20, 20);
    EXPECT_NEAR(middle.red(), 128, 30);
    EXPECT_NEAR(middle.green(), 128, 30);
}

TEST(ElementPainter, ShrunkPicturesKeptForRepaintsStayWithinTheirBudget)
{
    // Forty photos shrunk to 4 MB each, as an export of many headshots makes them: what is kept
    // for the next paint must not grow with the number of photos.
    RenderCaches caches;
    // One picture of 1000 x 1000 takes 4,000,000 bytes and forty take 160,000,000, more than the
    // limit of 134,217,728. The test therefore fails if the cache keeps them all.
    QImage target(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        QImage photo(2100, 2100, QImage::Format_RGB32);
        // Every photo has its own shade of red, so the exact comparison after each paint would
        // reveal a kept picture being drawn for a different photo.
        photo.fill(QColor(i, 0, 0));
        QPainter painter(&target);
        drawImageContained(painter, photo, QRectF(0, 0, 1000, 1000), ImageFilterQuality::none,
                           &caches.shrunkPictures);
        painter.end();
        ASSERT_EQ(QColor(target.pixel(500, 500)).red(), i);
    }
    // Something must have been kept, or the upper limit would hold without the cache being used.
    EXPECT_GT(caches.shrunkPictures.bytes(), 0u);
    EXPECT_LE(caches.shrunkPictures.bytes(), 128u * 1024u * 1024u);
}

TEST(ElementPainter, ContainersDrawTheirItemsAndTheEditorFrame)
{
    ContainerElementModel model;
    for (int i = 0; i < 3; ++i) {
        const std::string path = "c/" + std::to_string(i);
        // The position 500, 500 lies far outside the container and must be ignored: the container
        // places its items itself.
        model.children.insert(ElementRef::fromString(path),
                              element(path, shape(kRed), 500, 500, 40, 40));
    }
    model.mainAxisAlignment = MainAxisAlignment::spaceEvenly;
    const ElementMap elements = mapOf({element("c", model, 0, 0, 200, 100)});

    // Outside the editor: only the items, spaced evenly (20 free between and around).
    const QImage plain = paintSlide(buildElements(elements), 200, 100, 1.0);
    expectPixel(plain, 1, 1, kWhite);
    // Three items of 40 leave 200 - 120 = 80 free, which makes four gaps of 20. The items begin at
    // 20, 80 and 140, so their centres are 40, 100 and 160. The white checks at 10 and 195 fall
    // into the outer gaps.
    for (int i = 0; i < 3; ++i)
        expectPixel(plain, 40 + 60 * i, 50, kRed);
    expectPixel(plain, 10, 50, kWhite);
    expectPixel(plain, 195, 50, kWhite);

    // In the editor: a grey frame and the "Auto Layout" badge at the top right.
    ElementBuildOptions editor;
    editor.isInSlideEditor = true;
    const QImage edited = paintSlide(buildElements(elements, editor), 200, 100, 1.0);
    const QColor frame = edited.pixelColor(0, 50);
    // Darker than the white background and with red and blue nearly equal, so the frame is some
    // grey; its exact shade is left open.
    EXPECT_LT(frame.red(), 230);
    EXPECT_NEAR(frame.red(), frame.blue(), 4);
    EXPECT_EQ(edited.pixelColor(5, 50), QColor(Qt::white));
    const QRect badgeInk = inkBounds(edited.copy(60, 2, 138, 40), kWhite, 120);
    EXPECT_FALSE(badgeInk.isEmpty());

    // Highlighted: the indicator colour, in a frame 2 units wide at every scale.
    editor.highlightedContainerId = ElementRef::fromString("c");
    const QImage highlighted = paintSlide(buildElements(elements, editor), 200, 100, 1.0);
    expectPixel(highlighted, 0, 50, RenderTheme{}.indicatorColor, 10);
    const QImage doubled = paintSlide(buildElements(elements, editor), 400, 200, 2.0);
    // Two units are 4 pixels at scale 2: pixel 3 still belongs to the frame and pixel 5 no longer
    // does. A frame of fixed pixel width would leave pixel 3 white.
    expectPixel(doubled, 3, 100, RenderTheme{}.indicatorColor, 10);
    expectPixel(doubled, 5, 100, kWhite, 10);
}

TEST(ElementPainter, UnusableScalesAndGeometryDrawNothing)
{
    LayoutElementModel nanBox = element("n", shape(kRed), NAN, 0, 10, 10);
    LayoutElementModel infBox = element("i", shape(kRed), 0, 0, INFINITY, 10);
    LayoutElementModel zero = element("z", text("zero"), 10, 10, 0, 0);
    LayoutElementModel negative = element("m", shape(kRed), 50, 50, -20, -20);
    LayoutElementModel hugeFont = element("f", text("x", NAN), 0, 0, 50, 50);
    // A NaN position, an infinite width, an empty box, a negative size and a NaN font size share
    // one slide. Ink from any of them fails the check, and so does a crash.
    const LayoutBlockMap odd = blocksOf({nanBox, infBox, zero, negative, hugeFont});
    EXPECT_TRUE(inkBounds(paintSlide(odd, 100, 100, 1.0)).isEmpty());

    const LayoutBlockMap fine = blocksOf({element("s", shape(kRed), 0, 0, 100, 100)});
    // The shape is sound and would fill the image at scale 1, so an empty result comes from the
    // scale alone: zero, negative or not finite.
    for (double scale : {0.0, -1.0, double(NAN), double(INFINITY), -double(INFINITY)}) {
        SCOPED_TRACE(scale);
        EXPECT_TRUE(inkBounds(paintSlide(fine, 50, 50, scale)).isEmpty());
    }
}

// Every block's ink lies inside its painted bounds, also where it leaves its box: a shadow far
// from its text, a turned block, a group child and container items that stand out.
TEST(PaintedBounds, HoldAllTheInkABlockPaints)
{
    TextElementModel shadowed = text("Shadow", 40.0);
    shadowed.style.shadowXOffset = 60;
    shadowed.style.shadowYOffset = 45;
    shadowed.style.shadowBlurRadius = 8;
    shadowed.style.shadowColor = kBlue;
    LayoutElementModel turned = element("turned", shape(kRed), 150, 120, 200, 40);
    turned.rotation = 0.7;
    // The group's box is 100 x 60, while this child reaches from 150 to 210 across and from 90 to
    // 150 down, so it lies entirely outside.
    LayoutElementModel outside = element("g/out", shape(kGreen), 150, 90, 60, 60);
    ContainerElementModel line;
    // Three items of 90 need 270 units in a container of 150. With wrapping off they stay on one
    // line and run over its ends.
    line.wrapEnabled = false;
    for (const char *id : {"c/a", "c/b", "c/c"})
        line.children.insert(ElementRef::fromString(id), element(id, shape(kRed), 0, 0, 90, 50));
    struct Row
    {
        const char *name;
        LayoutElementModel model;
    };
    const std::vector<Row> rows{
        {"shadowed text", element("t", shadowed, 100, 100, 220, 60)},
        {"turned shape", turned},
        {"group child outside", element("g", group({outside}), 100, 100, 100, 60)},
        {"container overflowing", element("c", line, 120, 120, 150, 60)},
    };
    for (const double scale : {0.5, 1.0, 2.0}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(scale));
            const LayoutBlockMap blocks = buildElements(mapOf({row.model}));
            const QImage image = paintSlide(blocks, 1000, 800, scale);
            const QRect ink = inkBounds(image, kWhite, 8);
            ASSERT_FALSE(ink.isEmpty());
            const QRectF bounds = paintedBounds(blocks.valueAt(0), scale);
            // paintedBounds answers in slide units and the ink is in pixels, so the bounds are
            // scaled first. toAlignedRect then rounds outwards, so that a partly covered edge
            // pixel still counts as inside.
            const QRectF onImage(bounds.topLeft() * scale, bounds.size() * scale);
            // Antialiased edges touch the pixels the bounds cross.
            EXPECT_TRUE(onImage.toAlignedRect().contains(ink))
                << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height()
                << ", bounds " << onImage.x() << "," << onImage.y() << " " << onImage.width() << "x"
                << onImage.height();
        }
    }
}

// What the painter places in device pixels (coverage fills, pictures copied pixel for pixel or
// shrunk first, large glyphs, blurred shadows) lands where the slide puts it at any device pixel
// ratio: at a ratio of 2 on twice the pixels, not at twice its place.
TEST(ElementPainter, DevicePixelRatio2PaintsOnTwiceThePixelsInThePlace)
{
    TextElementModel shadowed = text("Shade", 30.0);
    shadowed.style.shadowXOffset = 8;
    shadowed.style.shadowYOffset = 6;
    shadowed.style.shadowBlurRadius = 4;
    shadowed.style.shadowColor = kBlue;
    struct Row
    {
        const char *name;
        LayoutBlock block;
    };
    // Builds the block directly from a finished view, so each row controls exactly what the
    // painter receives, including picture sizes.
    auto placed = [](std::shared_ptr<const ElementView> view, double x, double y, double w,
                     double h) {
        LayoutBlock block;
        block.id = ElementRef::fromSingle("b");
        block.child = std::move(view);
        block.xPos = x;
        block.yPos = y;
        block.width = w;
        block.height = h;
        return block;
    };
    // The rows cover different ways of drawing. The picture of 160 x 100 in a box of 80 x 50
    // matches the device pixels one to one at ratio 2, while the one of 900 x 600 is far larger
    // than its box at both ratios.
    const std::vector<Row> rows{
        {"circle", placed(makeView(ShapeElement{ShapeElementType::circle, kRed, kBlack, 3.0}), 60,
                          40, 80, 50)},
        {"picture at its size",
         placed(makeView(ImageElement{solidImage(160, 100, kGreen)}), 50, 30, 80, 50)},
        {"picture shrunk",
         placed(makeView(ImageElement{solidImage(900, 600, kGreen)}), 50, 30, 90, 60)},
        {"large text",
         placed(makeView(TextElement::make(QStringLiteral("Big"), text("Big", 150.0).style)), 10,
                10, 300, 180)},
        {"blurred shadow",
         placed(makeView(TextElement::make(QStringLiteral("Shade"), shadowed.style)), 40, 40, 150,
                60)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QRect inks[2];
        for (const int ratio : {1, 2}) {
            QImage image(QSize(400, 260) * ratio, QImage::Format_ARGB32_Premultiplied);
            // The image has more pixels but keeps its logical size of 400 x 260. The render scale
            // stays 1, so any doubling comes from the painter's device pixel ratio.
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::white);
            QPainter painter(&image);
            PaintContext context;
            context.renderScale = RenderScale{1.0};
            // New caches for each ratio keep pictures or shadows prepared for one ratio out of the
            // other. They are declared in the loop because the context holds just a pointer to
            // them, which must stay valid while the block is painted.
            RenderCaches caches;
            context.caches = &caches;
            paintBlock(painter, row.block, context);
            painter.end();
            inks[ratio - 1] = inkBounds(image, kWhite, 40);
        }
        ASSERT_FALSE(inks[0].isEmpty());
        // An edge at pixel n moves to 2n. Right and bottom name the last pixel inside, so they
        // become 2(n + 1) - 1 = 2n + 1. Scaling a position twice would put the ink far beyond the
        // tolerance of 3.
        EXPECT_NEAR(inks[1].left(), 2 * inks[0].left(), 3);
        EXPECT_NEAR(inks[1].top(), 2 * inks[0].top(), 3);
        EXPECT_NEAR(inks[1].right(), 2 * inks[0].right() + 1, 3);
        EXPECT_NEAR(inks[1].bottom(), 2 * inks[0].bottom() + 1, 3);
    }
}
