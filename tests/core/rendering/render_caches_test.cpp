#include "render_test_support.h"

#include "core/rendering/image_drawing.h"
#include "core/rendering/player.h"
#include "core/rendering/render_caches.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

using namespace tavrel;
using namespace tavrel::testing;

namespace {

constexpr std::size_t kMegabyte = 1024u * 1024u;

// A picture whose every row and column differ, so any shrinking shows in its pixels.
QImage photo(int side, int seed)
{
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = qRgb((x * 7 + seed) % 256, (y * 13 + seed) % 256, (x ^ y) % 256);
    }
    return image;
}

// Paints a picture into a box of 1000 x 1000 pixels, as a view with those caches does.
void paintPicture(const QImage &picture, RenderCaches &caches)
{
    QImage target(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    drawImageContained(painter, picture, QRectF(0, 0, 1000, 1000), ImageFilterQuality::none,
                       &caches.shrunkPictures);
}

// Text of 30 slide units at 4 times: 120-pixel glyphs, drawn from the glyph cache.
void paintLargeText(const std::string &value, Argb color, RenderCaches &caches)
{
    QImage target(2000, 400, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    const LayoutBlockMap blocks = buildElements(
        mapOf({element("t", text(value, 30.0, TextAlign::left, color), 0, 0, 500, 100)}), {});
    PaintContext context;
    context.renderScale = RenderScale{4.0};
    context.caches = &caches;
    QPainter painter(&target);
    paintBlocks(painter, blocks, context);
}

SlideModel busySlide()
{
    SlideModel slide;
    slide.uid = "s";
    slide.backgroundColor = kWhite;
    slide.backgroundRef = ImageRef{"bg", ".png"};
    TextElementModel shadowed = text("Tonight: Juliet", 40.0, TextAlign::left);
    shadowed.style.shadowYOffset = 3.0;
    shadowed.style.shadowBlurRadius = 4.0;
    shadowed.style.shadowColor = kBlue;
    slide.elements =
        mapOf({element("t", shadowed, 100, 100, 900, 200),
               element("i", ImageElementModel{ImageRef{"photo", ".png"}}, 1000, 100, 300, 300)});
    return slide;
}

} // namespace

TEST(RenderCaches, OwnersDoNotEvictEachOther)
{
    RenderCaches editor;
    RenderCaches exporter(RenderCacheLimits{8 * kMegabyte, 64, kMegabyte});

    const QImage headshot = photo(2100, 0);
    paintPicture(headshot, editor);
    const qint64 keptPicture =
        editor.shrunkPictures.get(headshot, QSize(1000, 1000), false).cacheKey();
    paintLargeText("Juliet", kBlack, editor);
    const std::size_t editorGlyphs = editor.largeGlyphs.count();
    ASSERT_GT(editorGlyphs, 0u);

    // The export goes through more 4 MB pictures and 120-pixel glyphs than it may keep.
    for (int i = 1; i <= 6; ++i)
        paintPicture(photo(2100, i), exporter);
    for (Argb color : {kRed, kGreen, kBlue, kBlack, 0xff808080})
        paintLargeText("Juliet and Romeo, Tybalt", color, exporter);
    EXPECT_LE(exporter.shrunkPictures.bytes(), 8 * kMegabyte);
    EXPECT_EQ(exporter.shrunkPictures.count(), 2u);
    EXPECT_LE(exporter.largeGlyphs.bytes(), kMegabyte);

    EXPECT_EQ(editor.shrunkPictures.count(), 1u);
    EXPECT_EQ(editor.shrunkPictures.get(headshot, QSize(1000, 1000), false).cacheKey(), keptPicture)
        << "the editor's picture was shrunk again";
    EXPECT_EQ(editor.largeGlyphs.count(), editorGlyphs);
}

TEST(RenderCaches, ShrunkPicturesStayWithinTheLimitsTheyAreMadeWith)
{
    struct Row
    {
        const char *name;
        std::size_t budgetBytes;
        std::size_t capacity;
        std::size_t kept;
    };
    // Each shrunk copy is 1000 x 1000 x 4 bytes, just under 4 MB.
    const std::vector<Row> rows = {
        {"today's figures", ShrunkPictureCache::kDefaultBudgetBytes,
         ShrunkPictureCache::kDefaultCapacity, 6},
        {"budget of two copies", 8 * kMegabyte, 64, 2},
        {"capacity of three", 128 * kMegabyte, 3, 3},
        {"a copy larger than the budget is still kept", kMegabyte, 64, 1},
    };
    std::vector<QImage> pictures;
    for (int i = 0; i < 6; ++i)
        pictures.push_back(photo(2100, i));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ShrunkPictureCache cache(row.budgetBytes, row.capacity);
        for (const QImage &picture : pictures)
            cache.get(picture, QSize(1000, 1000), false);
        EXPECT_EQ(cache.count(), row.kept);
        EXPECT_EQ(cache.bytes(), row.kept * 4'000'000u);
        // The most recent copies are the ones kept.
        const qint64 last = cache.get(pictures.back(), QSize(1000, 1000), false).cacheKey();
        EXPECT_EQ(cache.get(pictures.back(), QSize(1000, 1000), false).cacheKey(), last);
        EXPECT_EQ(cache.count(), row.kept);
    }
}

TEST(RenderCaches, PicturesKeptAtTheirPlacePaintTheSamePixels)
{
    // The photo and background of the busy slide at scales that put them on whole and on
    // fractional pixels, painted with their placed copies made and then taken from the cache.
    FakeImageSource images;
    images.add(SlideImageKind::background, "bg", photo(2000, 3));
    images.add(SlideImageKind::image, "photo", photo(2500, 5));
    for (const double scale : {1.0, 1.37, 2.0, 3.3, 4.0}) {
        SCOPED_TRACE(scale);
        Player player;
        player.slides.insert("s", busySlide());
        player.currentSlideId = "s";
        player.renderScale = scale;
        player.renderSize = player.slideSize.toSize() * scale;

        const QImage uncached = renderPlayerImage(player, &images);
        RenderCacheLimits limits;
        limits.placedPictureBytes = std::size_t(512) * 1024 * 1024;
        RenderCaches caches(limits);
        const QImage first = renderPlayerImage(player, &images, {}, {}, &caches);
        EXPECT_GT(caches.placedPictures.count(), 0u);
        const QImage second = renderPlayerImage(player, &images, {}, {}, &caches);
        ASSERT_FALSE(uncached.isNull());
        EXPECT_TRUE(first == uncached);
        EXPECT_TRUE(second == uncached);
    }
}

TEST(RenderCaches, PaintsTheSamePixelsWithOrWithoutCaches)
{
    // A shrunk photo, a background and large glyphs with their shadow, at the export's scale
    // and at half of it: the caches only save work.
    FakeImageSource images;
    images.add(SlideImageKind::background, "bg", photo(2000, 3));
    images.add(SlideImageKind::image, "photo", photo(2500, 5));
    for (const double scale : {2.0, 4.0}) {
        SCOPED_TRACE(scale);
        Player player;
        player.slides.insert("s", busySlide());
        player.currentSlideId = "s";
        player.renderScale = scale;
        player.renderSize = player.slideSize.toSize() * scale;

        const QImage uncached = renderPlayerImage(player, &images);
        RenderCaches caches;
        const QImage first = renderPlayerImage(player, &images, {}, {}, &caches);
        EXPECT_EQ(caches.shrunkPictures.count(), 1u);
        EXPECT_GT(caches.largeGlyphs.count(), 0u);
        const QImage second = renderPlayerImage(player, &images, {}, {}, &caches);
        ASSERT_FALSE(uncached.isNull());
        EXPECT_TRUE(first == uncached);
        EXPECT_TRUE(second == uncached);
    }
}

namespace {

// One shadowed line at the same place on every slide; the slides differ in the shadow's colour,
// blur and offset, in the text and in the element's turn.
SlideMap shadowSlides()
{
    struct Row
    {
        const char *uid;
        const char *text;
        Argb color;
        double blur;
        double offset;
        double rotation;
    };
    const std::vector<Row> rows = {
        {"plain", "Tonight: Juliet", kBlue, 4.0, 3.0, 0.0},
        {"colour", "Tonight: Juliet", kRed, 4.0, 3.0, 0.0},
        {"blur", "Tonight: Juliet", kBlue, 9.0, 3.0, 0.0},
        {"offset", "Tonight: Juliet", kBlue, 4.0, 5.0, 0.0},
        {"text", "Tonight: Romeo", kBlue, 4.0, 3.0, 0.0},
        {"turned", "Tonight: Juliet", kBlue, 4.0, 3.0, 0.1},
        {"turned more", "Tonight: Juliet", kBlue, 4.0, 3.0, 0.2},
    };
    SlideMap slides;
    for (const Row &row : rows) {
        TextElementModel shadowed = text(row.text, 40.0, TextAlign::left);
        shadowed.style.shadowColor = row.color;
        shadowed.style.shadowBlurRadius = row.blur;
        shadowed.style.shadowYOffset = row.offset;
        LayoutElementModel line = element("t", shadowed, 100, 100, 900, 200);
        line.rotation = row.rotation;
        SlideModel slide;
        slide.uid = row.uid;
        slide.backgroundColor = kWhite;
        slide.elements = mapOf({line});
        slides.insert(slide.uid, slide);
    }
    return slides;
}

RenderCacheLimits shadowLimits(std::size_t bytes)
{
    RenderCacheLimits limits;
    limits.placedShadowBytes = bytes;
    return limits;
}

} // namespace

TEST(RenderCaches, ShadowsKeptAtTheirPlacePaintTheRightShadowForEachStyleAndScale)
{
    // Every slide painted once into the cache and once from it, after the others: a shadow of
    // another colour, blur, offset, text, turn or scale is never taken for it.
    const SlideMap slides = shadowSlides();
    RenderCaches caches(shadowLimits(std::size_t(256) * 1024 * 1024));
    std::size_t shadows = 0;
    for (const double scale : {1.0, 2.5, 4.0}) {
        Player player;
        player.slides = slides;
        player.renderScale = scale;
        player.renderSize = player.slideSize.toSize() * scale;
        for (int round = 0; round < 2; ++round) {
            for (const auto &[uid, slide] : slides) {
                SCOPED_TRACE(uid + " at " + std::to_string(scale));
                player.currentSlideId = uid;
                const QImage uncached = renderPlayerImage(player, nullptr);
                ASSERT_FALSE(uncached.isNull());
                EXPECT_TRUE(renderPlayerImage(player, nullptr, {}, {}, &caches) == uncached);
                if (round == 0) {
                    EXPECT_EQ(caches.placedShadows.count(), ++shadows);
                }
            }
        }
        EXPECT_EQ(caches.placedShadows.count(), shadows);
    }
}

TEST(RenderCaches, ShadowsAreMadeOnceForThreadsPaintingTogether)
{
    const SlideMap slides = shadowSlides();
    Player player;
    player.slides = slides;
    player.currentSlideId = "plain";
    player.renderScale = 4.0;
    player.renderSize = player.slideSize.toSize() * 4.0;
    const QImage uncached = renderPlayerImage(player, nullptr);
    RenderCaches caches(shadowLimits(std::size_t(256) * 1024 * 1024));
    std::vector<QImage> frames(6);
    std::vector<std::thread> threads;
    for (QImage &frame : frames)
        threads.emplace_back([&] { frame = renderPlayerImage(player, nullptr, {}, {}, &caches); });
    for (std::thread &thread : threads)
        thread.join();
    for (const QImage &frame : frames)
        EXPECT_TRUE(frame == uncached);
    EXPECT_EQ(caches.placedShadows.count(), 1u);
}

TEST(RenderCaches, ShadowsKeptStayWithinTheBudget)
{
    const SlideMap slides = shadowSlides();
    Player player;
    player.slides = slides;
    player.renderScale = 4.0;
    player.renderSize = player.slideSize.toSize() * 4.0;
    // None kept without a budget, as the editor's views have none; one shadow at the export's
    // scale is more than 1 MB, so a budget of 3 MB holds at most two of the seven.
    struct Row
    {
        std::size_t budget;
        std::size_t mostKept;
    };
    for (const Row &row : {Row{0, 0}, Row{std::size_t(3) * 1024 * 1024, 2}}) {
        RenderCaches caches(shadowLimits(row.budget));
        for (const auto &[uid, slide] : slides) {
            player.currentSlideId = uid;
            const QImage uncached = renderPlayerImage(player, nullptr);
            EXPECT_TRUE(renderPlayerImage(player, nullptr, {}, {}, &caches) == uncached) << uid;
            EXPECT_LE(caches.placedShadows.bytes(), row.budget);
            EXPECT_LE(caches.placedShadows.count(), row.mostKept);
        }
    }
}

namespace {

// The photo with a clear stripe every seventh column and a half-clear band across.
QImage withTransparency(const QImage &opaque)
{
    QImage image = opaque.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (x % 7 == 0)
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), 0);
            else if (y >= 40 && y < 60)
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), 128);
        }
    }
    return image;
}

} // namespace

TEST(RenderCaches, OpaquePicturesKeptAreCopiedOntoTheFrameWithTheSamePixels)
{
    // A picture filling a frame of 320 x 180 over a colour that shows wherever it is not
    // opaque: shrunk much (a quarter), placed smaller, at its size and larger, on whole and on
    // fractional pixels. Only an opaque copy that fills its pixels may be copied, not blended.
    const QImage photo16x9 = photo(256, 3).copy(0, 0, 256, 144);
    struct Row
    {
        const char *name;
        QImage picture;
        bool opaque;
    };
    const std::vector<Row> rows = {
        {"opaque", photo16x9, true},
        {"opaque with an alpha channel", photo16x9.convertToFormat(QImage::Format_ARGB32), true},
        {"premultiplied opaque", photo16x9.convertToFormat(QImage::Format_ARGB32_Premultiplied),
         true},
        {"with transparency", withTransparency(photo16x9), false},
    };
    const QRectF box(0, 0, 320, 180);
    for (const Row &row : rows) {
        for (const double scale : {0.25, 0.5, 1.0, 1.37, 2.0, 4.0}) {
            SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(scale));
            const QSize frameSize(int(std::ceil(320 * scale)), int(std::ceil(180 * scale)));
            const auto paint = [&](ShrunkPictureCache *shrunk, ShrunkPictureCache *placed) {
                QImage frame = canvas(frameSize.width(), frameSize.height(), kGreen);
                QPainter painter(&frame);
                painter.scale(scale, scale);
                drawImageContained(painter, row.picture, box, ImageFilterQuality::none, shrunk,
                                   placed);
                return frame;
            };
            ShrunkPictureCache shrunk;
            ShrunkPictureCache placed(512 * kMegabyte);
            const QImage uncached = paint(nullptr, nullptr);
            EXPECT_TRUE(paint(&shrunk, &placed) == uncached);
            EXPECT_TRUE(paint(&shrunk, &placed) == uncached);
            ASSERT_EQ(shrunk.count() + placed.count(), 1u);

            // The kept copy, taken as the paint took it.
            QImage kept;
            if (scale == 0.25) {
                kept = shrunk.get(row.picture, frameSize, false);
            } else {
                QImage frame(frameSize, QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&frame);
                painter.scale(scale, scale);
                QPoint topLeft;
                kept = placed.getPlaced(row.picture, painter, box, topLeft);
            }
            EXPECT_EQ(shrunk.count() + placed.count(), 1u) << "not the copy the paint kept";
            if (!row.opaque) {
                EXPECT_TRUE(kept.hasAlphaChannel());
            } else if (scale != 1.37) {
                EXPECT_FALSE(kept.hasAlphaChannel());
            }
        }
    }
}

TEST(RenderCaches, PicturesAreMadeOnceForThreadsAskingTogether)
{
    // Six threads ask for three pictures, shrunk and placed, each thread in another order: every
    // copy is made once and handed to all, with the pixels of one made alone.
    const std::vector<QImage> pictures = {photo(900, 1), photo(900, 2), photo(900, 3)};
    const QRectF box(0, 0, 600, 600);
    const double scale = 1.37;
    const auto placedIn = [&](ShrunkPictureCache &cache, const QImage &picture) {
        QImage frame(QSize(823, 823), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&frame);
        painter.scale(scale, scale);
        QPoint topLeft;
        return cache.getPlaced(picture, painter, box, topLeft);
    };
    ShrunkPictureCache cache(512 * kMegabyte);
    constexpr int kThreads = 6;
    std::vector<std::vector<QImage>> got(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            got[t].resize(2 * pictures.size());
            for (std::size_t i = 0; i < pictures.size(); ++i) {
                const std::size_t p = (i + std::size_t(t)) % pictures.size();
                got[t][2 * p] = cache.get(pictures[p], QSize(300, 300), false);
                got[t][2 * p + 1] = placedIn(cache, pictures[p]);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(cache.count(), 2 * pictures.size());
    for (std::size_t p = 0; p < pictures.size(); ++p) {
        SCOPED_TRACE("picture " + std::to_string(p));
        ShrunkPictureCache alone(512 * kMegabyte);
        const QImage shrunk = alone.get(pictures[p], QSize(300, 300), false);
        const QImage placed = placedIn(alone, pictures[p]);
        ASSERT_FALSE(placed.isNull());
        for (int t = 0; t < kThreads; ++t) {
            EXPECT_EQ(got[t][2 * p].cacheKey(), got[0][2 * p].cacheKey()) << "made twice";
            EXPECT_EQ(got[t][2 * p + 1].cacheKey(), got[0][2 * p + 1].cacheKey()) << "made twice";
            EXPECT_TRUE(got[t][2 * p] == shrunk);
            EXPECT_TRUE(got[t][2 * p + 1] == placed);
        }
    }
    // Counted once each.
    std::size_t bytes = 0;
    for (const QImage &image : got[0])
        bytes += std::size_t(image.sizeInBytes());
    EXPECT_EQ(cache.bytes(), bytes);
}

TEST(RenderCaches, BlurredMasksAreKeptPerCoverageAndDeviation)
{
    // Two coverages of one size and three deviations: each pair blurs as blurCoverage does, from
    // the cache or not, and a pair is kept once.
    QImage left(60, 40, QImage::Format_ARGB32_Premultiplied);
    left.fill(Qt::transparent);
    QImage right = left;
    {
        QPainter painter(&left);
        painter.fillRect(5, 5, 20, 30, Qt::black);
    }
    {
        QPainter painter(&right);
        painter.fillRect(35, 5, 20, 30, Qt::black);
    }
    BlurredMaskCache cache(kMegabyte);
    for (int round = 0; round < 2; ++round) {
        for (const QImage *coverage : {&left, &right}) {
            for (const double sigma : {0.0, 1.5, 4.0}) {
                SCOPED_TRACE((coverage == &left ? "left, sigma " : "right, sigma ") +
                             std::to_string(sigma));
                const ShadowMask expected = blurCoverage(*coverage, sigma);
                const ShadowMask kept = cache.get(*coverage, sigma);
                EXPECT_EQ(kept.width, expected.width);
                EXPECT_EQ(kept.height, expected.height);
                EXPECT_TRUE(kept.alpha == expected.alpha);
            }
        }
        EXPECT_EQ(cache.count(), 6u);
    }
    // Without a budget nothing is kept.
    BlurredMaskCache none;
    EXPECT_TRUE(none.get(left, 1.5).alpha == blurCoverage(left, 1.5).alpha);
    EXPECT_EQ(none.count(), 0u);
}
