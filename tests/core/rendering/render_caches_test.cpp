#include "render_test_support.h"

#include "core/rendering/image_drawing.h"
#include "core/rendering/player.h"
#include "core/rendering/render_caches.h"

#include <gtest/gtest.h>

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
