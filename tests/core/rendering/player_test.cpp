#include "render_test_support.h"

#include "core/rendering/player.h"

#include <gtest/gtest.h>

using namespace tavrel;
using namespace tavrel::testing;

namespace {

SlideModel slide(const std::string &uid, std::int64_t index, Argb color,
                 const std::vector<LayoutElementModel> &elements = {}, bool usePrevious = false)
{
    SlideModel model;
    model.uid = uid;
    model.index = index;
    model.backgroundColor = color;
    model.usePreviousBackground = usePrevious;
    model.elements = mapOf(elements);
    return model;
}

Player playerOf(const std::vector<SlideModel> &slides, const std::string &current, double scale,
                SlideOrientation orientation = SlideOrientation::landscape)
{
    Player player;
    for (const SlideModel &s : slides)
        player.slides.insert(s.uid, s);
    player.currentSlideId = current;
    player.slideSize = SlideSizeModel::standard().orientated(orientation);
    player.renderScale = scale;
    player.renderSize = player.slideSize.toSize() * scale;
    return player;
}

} // namespace

TEST(Player, ExportFrameIsFourTimesTheSlideInRgba)
{
    const Player player =
        playerOf({slide("s", 0, kBlue, {element("e", shape(kRed), 100, 50, 10, 10)})}, "s", 4.0);
    const QImage image = renderPlayerImage(player, nullptr);
    ASSERT_EQ(image.size(), QSize(7680, 4320));
    EXPECT_EQ(image.format(), QImage::Format_RGBA8888);
    EXPECT_TRUE(near(image.pixel(399, 220), kBlue, 0));
    EXPECT_TRUE(near(image.pixel(400, 220), kRed, 0));
    EXPECT_TRUE(near(image.pixel(439, 239), kRed, 0));
    EXPECT_TRUE(near(image.pixel(440, 220), kBlue, 0));
    EXPECT_TRUE(near(image.pixel(7679, 4319), kBlue, 0));
    // The RGBA bytes themselves, in memory order, as the compressor reads them.
    const uchar *pixel = image.constScanLine(220) + 400 * 4;
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_EQ(pixel[3], 255);
}

TEST(Player, PortraitShowsTurnTheFrame)
{
    const Player player =
        playerOf({slide("s", 0, kGreen)}, "s", 1.0, SlideOrientation::portraitInverted);
    const QImage image = renderPlayerImage(player, nullptr);
    EXPECT_EQ(image.size(), QSize(1080, 1920));
    EXPECT_TRUE(near(image.pixel(1079, 1919), kGreen, 0));
}

TEST(Player, WithoutACurrentSlideItShowsTheSadFace)
{
    for (const char *current : {"", "not-a-slide"}) {
        SCOPED_TRACE(current);
        const Player player = playerOf({slide("s", 0, kRed)}, current, 0.25);
        const QImage image = renderPlayerImage(player, nullptr);
        ASSERT_EQ(image.size(), QSize(480, 270));
        EXPECT_EQ(countPixels(image, kRed), 0);
        const QRect ink = inkBounds(image, RenderTheme{}.surfaceColor, 60);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(QRect(240 - 16, 135 - 16, 32, 32).contains(ink)) << ink.x() << "," << ink.y();
        EXPECT_GT(ink.width(), 20);
    }
}

TEST(Player, SameAsPreviousBackgroundAndCastPlaceholders)
{
    Player player =
        playerOf({slide("a", 0, kBlue), slide("b", 1, kRed, {}, true),
                  slide("c", 2, kGreen,
                        {element("who", ActorElementModel(TrackRef{"t"}, kBlack), 0, 0, 100, 40),
                         element("face", HeadshotElementModel{TrackRef{"t"}}, 0, 0, 100, 100)})},
                 "b", 0.1);
    const QImage shared = renderPlayerImage(player, nullptr);
    EXPECT_TRUE(near(shared.pixel(96, 54), kBlue, 0));

    player.tracks.insert(TrackRef{"t"}, TrackModel{TrackRef{"t"}, "Romeo", "ROMEO"});
    const SlideViewport viewport =
        player.buildSlideViewport(player.renderSize, 0.1, player.slides.at("c"), nullptr);
    const auto *text = contentOf<TextElement>(viewport.blocks.at(ElementRef::fromString("who")));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QString("Artist's name"));
    const auto *face =
        contentOf<HeadshotFallback>(viewport.blocks.at(ElementRef::fromString("face")));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->reason, HeadshotFallbackReason::noActor);
    EXPECT_FALSE(viewport.scrollable);
}

TEST(Player, ElementsAreCutAtTheSlideEdge)
{
    const Player player = playerOf(
        {slide("s", 0, kWhite, {element("e", shape(kRed), 1800, -50, 400, 200)})}, "s", 0.1);
    QImage image = canvas(300, 200, kBlue);
    QPainter painter(&image);
    paintPlayer(painter, player, nullptr);
    painter.end();
    // The player's box is 192 x 108; nothing is drawn beyond it.
    EXPECT_TRUE(near(image.pixel(190, 5), kRed, 0));
    EXPECT_TRUE(near(image.pixel(195, 5), kBlue, 0));
    EXPECT_TRUE(near(image.pixel(100, 107), kWhite, 0));
    EXPECT_TRUE(near(image.pixel(100, 110), kBlue, 0));
}

TEST(Player, UnusableScalesOrSizesDrawNothing)
{
    for (double scale : {0.0, -2.0, double(NAN), double(INFINITY)}) {
        SCOPED_TRACE(scale);
        Player player = playerOf({slide("s", 0, kRed)}, "s", 1.0);
        player.renderScale = scale;
        player.renderSize = QSizeF(50, 50);
        const QImage image = renderPlayerImage(player, nullptr);
        ASSERT_EQ(image.size(), QSize(50, 50));
        EXPECT_EQ(countPixels(image, 0x00000000, 0), 2500);
    }
    Player player = playerOf({slide("s", 0, kRed)}, "s", 1.0);
    for (const QSizeF &size : {QSizeF(0, 10), QSizeF(-5, 5), QSizeF(NAN, 10), QSizeF(1e12, 1)}) {
        player.renderSize = size;
        EXPECT_TRUE(renderPlayerImage(player, nullptr).isNull());
    }
}

TEST(SlideThumbnail, MiniatureFitsTheFrameOnTheScaffold)
{
    EXPECT_DOUBLE_EQ(thumbnailScale(SlideSizeModel::standard()), 100.0 / 1920.0);
    EXPECT_DOUBLE_EQ(
        thumbnailScale(SlideSizeModel::standard().orientated(SlideOrientation::portrait)),
        75.0 / 1920.0);

    FakeImageSource images;
    SlideMap slides;
    slides.insert("a", slide("a", 0, kBlue));
    slides.insert("b",
                  slide("b", 1, kRed,
                        {element("who", ActorElementModel(TrackRef{"t"}, kBlack), 0, 0, 900, 100),
                         element("face", HeadshotElementModel{TrackRef{"t"}}, 960, 0, 960, 1080)},
                        true));
    const QImage image = renderSlideThumbnail(slides, "b", SlideSizeModel::standard(), &images);
    ASSERT_EQ(image.size(), QSize(100, 75));
    const RenderTheme theme;
    // 100 x 56.25 centred: scaffold bands above and below.
    EXPECT_TRUE(near(image.pixel(50, 3), theme.scaffoldBackgroundColor, 2));
    EXPECT_TRUE(near(image.pixel(50, 72), theme.scaffoldBackgroundColor, 2));
    EXPECT_TRUE(near(image.pixel(10, 60), kBlue, 2)) << describe(image.pixel(10, 60));

    // Built without the show's cast: placeholders that need no tracks.
    const SlideViewport viewport =
        buildThumbnailViewport(slides, "b", SlideSizeModel::standard(), QSizeF(100, 75), &images);
    EXPECT_EQ(contentOf<TextElement>(viewport.blocks.at(ElementRef::fromString("who")))->text(),
              QString("Unassigned"));
    EXPECT_EQ(
        contentOf<HeadshotFallback>(viewport.blocks.at(ElementRef::fromString("face")))->reason,
        HeadshotFallbackReason::noTrack);
}

TEST(Player, HandedBackFramesArePaintedOverUnlessSomeoneStillHoldsThem)
{
    Player player = playerOf({slide("a", 0, kRed), slide("b", 1, kBlue)}, "a", 0.25);
    QImage frame = renderPlayerImage(player, nullptr);
    const uchar *memory = frame.constBits();

    player.currentSlideId = "b";
    frame = renderPlayerImage(player, nullptr, {}, std::move(frame));
    EXPECT_EQ(frame.constBits(), memory);
    EXPECT_EQ(frame.format(), QImage::Format_RGBA8888);
    EXPECT_TRUE(near(frame.pixel(10, 10), kBlue, 0));

    const QImage kept = frame;
    player.currentSlideId = "a";
    const QImage next = renderPlayerImage(player, nullptr, {}, frame);
    EXPECT_NE(next.constBits(), kept.constBits());
    EXPECT_TRUE(near(kept.pixel(10, 10), kBlue, 0));
    EXPECT_TRUE(near(next.pixel(10, 10), kRed, 0));

    // A frame of another size is not used.
    player.renderScale = 0.5;
    player.renderSize = QSizeF(960, 540);
    EXPECT_EQ(renderPlayerImage(player, nullptr, {}, QImage(kept)).size(), QSize(960, 540));
}
