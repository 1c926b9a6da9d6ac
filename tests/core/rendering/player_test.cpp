/*
 * Renders whole slides through the player and checks the resulting pixels, sizes and placeholders.
 * The first tests build a small show, paint it into an image and probe chosen points; some inspect
 * the viewport's blocks instead. The later tests build one crowded slide, paint it whole as the
 * reference, and require that painting it in bands of rows, with or without caches, gives
 * identical bytes. They also cover where a band may end and how threads fill the shared caches
 * beforehand.
 */
#include "render_test_support.h"

#include "core/rendering/player.h"
#include "core/rendering/render_caches.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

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

// Derives the render size from the orientated slide and the scale, so the two agree: 1920 x 1080
// at 0.25 gives 480 x 270. A test that changes the scale afterwards has to set the size itself.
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
    // At scale 4 the box from (100, 50), 10 wide and 10 high, covers columns 400 to 439 and rows
    // 200 to 239. The probes stand on both sides of those edges with no tolerance, so a shift by
    // one pixel fails.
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
    // The frame itself is taller than wide; the probe in its last corner shows that the background
    // reaches all of it.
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
        // The face must lie inside a 32 pixel box around the centre of the 480 x 270 frame, (240,
        // 135). The width check below keeps a mere speck from passing.
        EXPECT_TRUE(QRect(240 - 16, 135 - 16, 32, 32).contains(ink)) << ink.x() << "," << ink.y();
        EXPECT_GT(ink.width(), 20);
    }
}

TEST(Player, SameAsPreviousBackgroundAndCastPlaceholders)
{
    // Slide b has a red background of its own but asks for the previous one, so the blue of slide
    // a must show. Slide c holds the two elements that depend on the cast.
    Player player =
        playerOf({slide("a", 0, kBlue), slide("b", 1, kRed, {}, true),
                  slide("c", 2, kGreen,
                        {element("who", ActorElementModel(TrackRef{"t"}, kBlack), 0, 0, 100, 40),
                         element("face", HeadshotElementModel{TrackRef{"t"}}, 0, 0, 100, 100)})},
                 "b", 0.1);
    const QImage shared = renderPlayerImage(player, nullptr);
    EXPECT_TRUE(near(shared.pixel(96, 54), kBlue, 0));

    // The track now exists but nobody is assigned to it. That is a different case from a track
    // that cannot be found, and it has its own text and its own fallback reason.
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
    // At scale 0.1 the element spans columns 180 to 220 and rows -5 to 15, so it sticks out of the
    // 192 x 108 slide at the top and on the right.
    const Player player = playerOf(
        {slide("s", 0, kWhite, {element("e", shape(kRed), 1800, -50, 400, 200)})}, "s", 0.1);
    // The canvas is larger than the player and blue, so whatever is painted past the slide's edge
    // replaces blue.
    QImage image = canvas(300, 200, kBlue);
    QPainter painter(&image);
    paintPlayer(painter, player, nullptr);
    // The painter has to finish before the pixels of its image are read.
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
        // The size stays usable while the scale is not, so an image still comes back, with all 50
        // * 50 = 2500 pixels transparent.
        player.renderSize = QSizeF(50, 50);
        const QImage image = renderPlayerImage(player, nullptr);
        ASSERT_EQ(image.size(), QSize(50, 50));
        EXPECT_EQ(countPixels(image, 0x00000000, 0), 2500);
    }
    Player player = playerOf({slide("s", 0, kRed)}, "s", 1.0);
    // Here the scale is fine but no image can be made from the size: empty, negative, not a
    // number, or far too wide. The result is a null image.
    for (const QSizeF &size : {QSizeF(0, 10), QSizeF(-5, 5), QSizeF(NAN, 10), QSizeF(1e12, 1)}) {
        player.renderSize = size;
        EXPECT_TRUE(renderPlayerImage(player, nullptr).isNull());
    }
}

TEST(SlideThumbnail, MiniatureFitsTheFrameOnTheScaffold)
{
    // The frame is 100 x 75 and the tighter side decides. Landscape is limited by its width, as
    // 100 / 1920 is less than 75 / 1080; portrait is limited by its height, as 75 / 1920 is less
    // than 100 / 1080.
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
    // The miniature starts (75 - 56.25) / 2 = 9.375 rows down and ends at 65.625, so rows 3 and 72
    // are scaffold. The point (10, 60) is on the slide, below the text and left of the headshot,
    // and shows the background taken from slide a.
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
    // The address of the pixels tells whether the frame was reused. Reading it through constBits
    // does not detach the image, which would itself change the address.
    const uchar *memory = frame.constBits();

    player.currentSlideId = "b";
    // Moving the frame in leaves no second holder of its pixels, so the next slide may be painted
    // into the same memory.
    frame = renderPlayerImage(player, nullptr, {}, std::move(frame));
    EXPECT_EQ(frame.constBits(), memory);
    EXPECT_EQ(frame.format(), QImage::Format_RGBA8888);
    EXPECT_TRUE(near(frame.pixel(10, 10), kBlue, 0));

    // The copy shares its pixels with the frame. Painting over them would change the picture
    // someone still holds, so the renderer must take new memory, and the kept frame must stay
    // blue.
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

namespace {

// A picture of stripes and noise, so that a pixel sampled from the wrong place shows.
QImage noisePicture(int width, int height, int seed, bool translucent = false)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The unsigned product wraps and its top eight bits are kept, which gives values from
            // 0 to 255 that jump between neighbouring pixels yet are the same on every run.
            const unsigned noise = (unsigned(x * 7 + y * 13 + seed * 31) * 2654435761u) >> 24;
            // Setting bit 0x40 keeps the alpha at 64 or more, so no pixel of a translucent picture
            // vanishes entirely.
            const int alpha = translucent ? int(noise | 0x40) : 255;
            // The format stores premultiplied colours, so the channels must be scaled by the alpha
            // before they are written.
            line[x] = qPremultiply(
                qRgba(int((x * 5 + noise) & 255), int((y * 3 + seed) & 255), int(noise), alpha));
        }
    }
    return image;
}

// The shadow offsets are fractions, so the shadow falls between pixels at most scales. A blur of 0
// asks for a hard shadow.
TextElementModel shadowedText(const std::string &value, double fontSize, double blur)
{
    TextElementModel model = text(value, fontSize, TextAlign::left, kWhite);
    model.style.shadowColor = 0xcc000000;
    model.style.shadowXOffset = 3.5;
    model.style.shadowYOffset = 4.25;
    model.style.shadowBlurRadius = blur;
    return model;
}

// The rotation is in radians. The model is taken by value, so the caller's element stays as it
// was.
LayoutElementModel turned(LayoutElementModel model, double rotation)
{
    model.rotation = rotation;
    return model;
}

// One of everything the renderer draws, at fractional places and scales, several of them turned
// and several standing across many rows of the frame.
struct VariedSlide
{
    // The slide names its pictures by reference and the source supplies them under the same names,
    // so a test has to pass both to the renderer.
    FakeImageSource images;
    Player player;
};

// The size of the background decides how much it is magnified in the 7680 x 4320 frame: a picture
// of 480 x 270 grows 16 times, one of 1920 x 1080 four times. The format decides whether it has an
// alpha channel.
VariedSlide variedSlide(QSize background,
                        QImage::Format backgroundFormat = QImage::Format_ARGB32_Premultiplied)
{
    VariedSlide varied;
    varied.images.add(
        SlideImageKind::background, "back",
        noisePicture(background.width(), background.height(), 1).convertToFormat(backgroundFormat));
    varied.images.add(SlideImageKind::image, "photo", noisePicture(137, 91, 2));
    varied.images.add(SlideImageKind::image, "glass", noisePicture(64, 48, 3, true));
    varied.images.add(SlideImageKind::headshot, "face", noisePicture(300, 400, 4));

    ContainerElementModel container;
    // Even places get circles and odd ones shadowed text, with the colour or font size varying by
    // index so that neighbours of a kind are not identical.
    for (int i = 0; i < 5; ++i) {
        const std::string path = "row/" + std::to_string(i);
        container.children.insert(
            ElementRef::fromString(path),
            element(path,
                    i % 2 ? LayoutElementChild(shadowedText("Item", 22.0 + i, 5.0))
                          : LayoutElementChild(
                                shape(0x9933aa55 + i, 2.5, kWhite, ShapeElementType::circle)),
                    0, 0, 97.3, 61.7));
    }
    // The tag is turned inside a group that is itself turned further down, so the two rotations
    // have to combine.
    const ElementMap pair =
        mapOf({element("pair/face", HeadshotElementModel{TrackRef{"t"}}, 0, 0, 120.5, 150.25),
               element("pair/name", shadowedText("The name", 20.0, 4.0), 0, 152.5, 130, 30),
               turned(element("pair/tag", shape(0xc0ff8000), 10.5, 20.25, 60.3, 20.7), 0.3)});
    GroupElementModel group;
    group.children = pair;

    // The track "nobody" is not in the cast below, so that headshot draws its fallback. The photo
    // is used twice, at different sizes and once turned, and the tall one covers about 3600 of the
    // 4320 rows, so it crosses many bands.
    const std::vector<LayoutElementModel> elements = {
        element("title", shadowedText("Tonight's cast, with a long shadow", 72.0, 9.0), 40.25, 12.5,
                1500.3, 110.6),
        element(
            "plain",
            [] {
                TextElementModel model = shadowedText("A shadow without blur", 30.0, 0.0);
                model.style.shadowColor = 0x80ff0000;
                return model;
            }(),
            1300.6, 150.3, 560, 50),
        element("photo", ImageElementModel{ImageRef{"photo", ".jpg"}}, 100.37, 203.6, 311.3, 171.9),
        element("glass", ImageElementModel{ImageRef{"glass", ".png"}}, 380.8, 190.1, 97.7, 71.3),
        element("face", HeadshotElementModel{TrackRef{"t"}}, 1500.5, 420.75, 201.3, 250.6),
        element("missing", HeadshotElementModel{TrackRef{"nobody"}}, 1720.2, 420.4, 150.1, 190.9),
        element("row", container, 60.5, 620.25, 1200.3, 330.6),
        element("ellipse", shape(0x80224488, 6.5, 0xffffffff, ShapeElementType::circle), 500.3,
                300.6, 701.2, 287.9),
        element("box", shape(0x60ff0000, 3.25, 0xff00ffff), 33.3, 960.4, 1850.2, 80.3),
        turned(element("tall", ImageElementModel{ImageRef{"photo", ".jpg"}}, 1250.2, 80.3, 180.6,
                       900.4),
               -0.12),
        turned(element("pair", group, 820.7, 380.2, 150.3, 190.6), 0.07),
        turned(element("note", shadowedText("Turned words", 40.0, 6.0), 1330.4, 700.6, 420, 80),
               -0.2),
        turned(element("diamond", shape(0xa0ffff00, 4.0, 0xff000000), 200.5, 450.25, 160.4, 90.3),
               0.785),
    };
    SlideModel slide;
    slide.uid = "s";
    slide.backgroundRef = ImageRef{"back", ".jpg"};
    slide.backgroundColor = 0xff101020;
    slide.elements = mapOf(elements);

    Cast cast;
    // The headshot for track t gets its picture through the whole chain: the track, the actor
    // assigned to it, and that actor's image "face".
    cast.track("t", "The role", "ROLE").actor("a", "The artist", ImageRef{"face", ".jpg"});
    cast.assign("t", "a");
    // A reference into the result, so that what is set here is what the function returns.
    Player &player = varied.player;
    player.slides.insert(slide.uid, slide);
    player.currentSlideId = slide.uid;
    player.tracks = cast.options.tracks;
    player.trackRefsByName = cast.options.trackRefsByName;
    player.actors = cast.options.actors;
    player.castChange = cast.options.castChange;
    player.slideSize = SlideSizeModel::standard();
    player.renderScale = 4.0;
    player.renderSize = player.slideSize.toSize() * 4.0;
    return varied;
}

// The first row at which the two frames differ, or -1.
int firstRowThatDiffers(const QImage &whole, const QImage &band, int firstRow)
{
    // Only the visible pixels of a row are compared, without any padding after them. Both images
    // must have the same width and the same 32-bit format, and the band must lie within the whole
    // frame.
    const std::size_t bytes = std::size_t(whole.width()) * 4;
    for (int y = 0; y < band.height(); ++y) {
        if (std::memcmp(whole.constScanLine(firstRow + y), band.constScanLine(y), bytes) != 0) {
            return firstRow + y;
        }
    }
    return -1;
}

} // namespace

// The export paints its frames a band of rows at a time; every band must hold the very pixels of
// the whole frame (painted without caches), whatever the band's height.
TEST(PlayerFrameBands, EveryBandHoldsTheRowsOfTheWholeFrame)
{
    RenderCacheLimits kept;
    kept.placedPictureBytes = std::size_t(512) * 1024 * 1024;
    kept.placedShadowBytes = std::size_t(64) * 1024 * 1024;
    kept.blurredMaskBytes = std::size_t(16) * 1024 * 1024;
    struct Case
    {
        // The height asked for; a band can come out higher when a turned element is in the way.
        int rows;
        bool caches;
    };
    // A background magnified by a fraction (14.4 times), and by whole numbers (16 and 4 times),
    // with and without an alpha channel: an opaque one magnified by a power of two is written
    // straight into the band.
    struct Background
    {
        QSize size;
        QImage::Format format;
    };
    for (const auto &[background, format] :
         {Background{QSize(500, 300), QImage::Format_ARGB32_Premultiplied},
          Background{QSize(480, 270), QImage::Format_ARGB32_Premultiplied},
          Background{QSize(480, 270), QImage::Format_RGB32},
          Background{QSize(1920, 1080), QImage::Format_RGB32}}) {
        const VariedSlide varied = variedSlide(background, format);
        // The reference is painted once for each background, in one go and without caches, so no
        // band logic has a part in it.
        const QImage whole = renderPlayerFrame(varied.player, &varied.images);
        ASSERT_EQ(whole.size(), QSize(7680, 4320));
        for (const Case &c :
             {Case{4, true}, Case{60, true}, Case{120, true}, Case{352, true}, Case{120, false}}) {
            SCOPED_TRACE("a background of " + std::to_string(background.width()) + " pixels" +
                         (format == QImage::Format_RGB32 ? " without alpha" : "") + ", bands of " +
                         std::to_string(c.rows) + " rows" + (c.caches ? ", with caches" : ""));
            // Each case starts with empty caches, so entries made for another band height cannot
            // hide a mistake.
            RenderCaches caches(kept);
            const PlayerFrameBands bands(varied.player, &varied.images, {},
                                         c.caches ? &caches : nullptr);
            ASSERT_EQ(bands.frameSize(), whole.size());
            int count = 0;
            for (int top = 0, end = 0; top < whole.height(); top = end, ++count) {
                // Each band starts where the last one ended, so no row is skipped or painted
                // twice. The check that the end moves on also keeps this loop from running
                // forever.
                end = bands.bandEnd(top, c.rows, 4);
                ASSERT_GT(end, top);
                ASSERT_EQ((end - top) % 4, 0) << "a band from " << top << " to " << end;
                // The memory of a new image is not cleared, so the paint must set every pixel
                // itself to match the whole frame.
                QImage band(whole.width(), end - top, QImage::Format_ARGB32_Premultiplied);
                bands.paint(top, band);
                ASSERT_EQ(firstRowThatDiffers(whole, band, top), -1)
                    << "in the band from " << top << " to " << end;
            }
            // Turned elements make some bands higher, not the whole frame one band; without room
            // for the pictures laid as tiles the whole frame is.
            if (c.caches) {
                EXPECT_GT(count, 2);
            } else {
                EXPECT_EQ(count, 1);
            }
        }
    }
}

// The export's first slides paint the frame's pieces between their threads before any band: the
// pieces must make every entry the bands then take from the caches, and leave the bands' pixels
// those of the whole frame.
TEST(PlayerFrameBands, PiecesMakeWhatTheBandsTakeFromTheCaches)
{
    const VariedSlide varied = variedSlide(QSize(500, 300));
    const QImage whole = renderPlayerFrame(varied.player, &varied.images);
    RenderCacheLimits kept;
    kept.placedPictureBytes = std::size_t(512) * 1024 * 1024;
    kept.placedShadowBytes = std::size_t(256) * 1024 * 1024;
    kept.blurredMaskBytes = std::size_t(64) * 1024 * 1024;
    RenderCaches caches(kept);
    const PlayerFrameBands bands(varied.player, &varied.images, {}, &caches);
    // The same band starts serve twice: to plan the pieces and later to paint the bands. Other
    // starts would ask for other parts of the pictures, and the final count would prove nothing.
    std::vector<int> tops;
    for (int top = 0; top < whole.height(); top = bands.bandEnd(top, 120, 4))
        tops.push_back(top);
    const std::vector<FramePiece> pieces = bands.warmPieces(tops);
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces.front().block, FramePiece::kBackground);
    // The slide has 13 top-level elements; the container and the group count as one block each.
    EXPECT_GE(pieces.size(), 1u + 13u) << "the background and every block in some band";

    // Four threads take the pieces in turn, each with its own bands of the slide, as the export's
    // workers do.
    // The fake source counts its requests, so each thread asks its own.
    std::atomic<std::size_t> next{0};
    // The vector is filled before the threads start and not resized while they run, because each
    // thread holds a reference to its own element.
    std::vector<FakeImageSource> sources(4, varied.images);
    std::vector<std::thread> threads;
    for (FakeImageSource &images : sources) {
        threads.emplace_back([&] {
            const PlayerFrameBands own(varied.player, &images, {}, &caches);
            // As large as the frame, so that a piece of any height fits and one buffer serves all
            // the pieces a thread takes.
            QImage band(whole.width(), whole.height(), QImage::Format_ARGB32_Premultiplied);
            // The atomic increment hands each index to exactly one thread, and a thread stops once
            // its index is past the last piece.
            for (std::size_t i = next++; i < pieces.size(); i = next++) {
                // A view of the first rows of the buffer, without a copy of its own. It needs the
                // buffer's line length and must not outlive it.
                QImage rows(band.bits(), band.width(), pieces[i].endRow - pieces[i].firstRow,
                            band.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
                own.paintPiece(pieces[i], rows);
            }
        });
    }
    // The caches are counted and used by this thread only after all workers are done.
    for (std::thread &thread : threads)
        thread.join();
    const auto counts = [&] {
        return std::vector<std::size_t>{caches.shrunkPictures.count(),
                                        caches.placedPictures.count(), caches.largeGlyphs.count(),
                                        caches.placedShadows.count(), caches.blurredMasks.count()};
    };
    const std::vector<std::size_t> made = counts();
    // Without entries for placed pictures and shadows, the comparison at the end would pass
    // without having tested anything.
    EXPECT_GT(made[1], 0u);
    EXPECT_GT(made[3], 0u);

    for (std::size_t i = 0; i < tops.size(); ++i) {
        // The last band has no following start, so it runs to the bottom of the frame.
        const int end = i + 1 < tops.size() ? tops[i + 1] : whole.height();
        QImage band(whole.width(), end - tops[i], QImage::Format_ARGB32_Premultiplied);
        bands.paint(tops[i], band);
        ASSERT_EQ(firstRowThatDiffers(whole, band, tops[i]), -1)
            << "in the band from " << tops[i] << " to " << end;
    }
    // Right pixels alone would not show a missing piece, since a band could make the entry itself.
    // The counts reveal it.
    EXPECT_EQ(counts(), made) << "a band made an entry no piece had made";
}

// A band may not end inside a turned element: the raster engine draws its edges differently when
// a clip cuts it.
TEST(PlayerFrameBands, BandsEndOutsideTurnedElements)
{
    // The turned box keeps its centre at row 200 and has a half height of (300 sin 0.5 + 200 cos
    // 0.5) / 2, about 160. It covers rows 40 to 360 of the slide, doubled by the scale.
    const Player player =
        playerOf({slide("s", 0, kBlue,
                        {turned(element("turned", shape(kRed), 100, 100, 300, 200), 0.5),
                         element("upright", shape(kGreen), 100, 600, 300, 200)})},
                 "s", 2.0);
    RenderCacheLimits limits;
    limits.placedPictureBytes = std::size_t(64) * 1024 * 1024;
    RenderCaches caches(limits);
    const PlayerFrameBands bands(player, nullptr, {}, &caches);
    ASSERT_EQ(bands.frameSize(), QSize(3840, 2160));
    // The turned box stands over the rows of about 80 to 720 of the frame; the upright one cuts
    // no band short.
    EXPECT_EQ(bands.bandEnd(0, 60, 4), 60);
    // Row 160 would cut the turned box, so the band has to run on past its lower edge near 720. It
    // still ends a multiple of four rows from its start, and soon after the box.
    const int past = bands.bandEnd(60, 100, 4);
    EXPECT_GE(past, 720);
    EXPECT_LT(past, 800);
    EXPECT_EQ((past - 60) % 4, 0);
    EXPECT_EQ(bands.bandEnd(past, 100, 4), past + 100);
    // Row 1280 is inside the upright box, which covers rows 1200 to 1600, and the band may still
    // end there.
    EXPECT_EQ(bands.bandEnd(1180, 100, 4), 1280);
    // Without room for the pictures as tiles, one band.
    EXPECT_EQ(PlayerFrameBands(player, nullptr).bandEnd(0, 100, 4), 2160);
    // Row 2200 would be past the frame, so the end is held at its height.
    EXPECT_EQ(bands.bandEnd(2100, 100, 4), 2160);
}
