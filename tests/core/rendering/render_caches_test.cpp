#include "render_test_support.h"

#include "core/rendering/image_drawing.h"
#include "core/rendering/player.h"
#include "core/rendering/render_caches.h"
#include "core/rendering/shadow_blur.h"
#include "core/rendering/text_layout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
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
    // None kept without a budget, as the editor's views have none; one shadow kept at the
    // export's scale is more than 3/4 MB (without its clear border), so a budget of 2 MB holds at
    // most two of the seven.
    struct Row
    {
        std::size_t budget;
        std::size_t mostKept;
    };
    for (const Row &row : {Row{0, 0}, Row{std::size_t(2) * 1024 * 1024, 2}}) {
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

TEST(RenderCaches, ShadowsAreKeptWithoutTheirClearBorder)
{
    // A shadow as made, with clear rows and columns around what it covers, is kept (and handed
    // out) without them, its origin moved by as much; one that is clear all over is kept as
    // nothing. Drawn over a frame, each paints what the shadow as made paints.
    struct Row
    {
        const char *name;
        QRect covered; // in the made image of 40 x 30
        QRect kept;    // on the device
    };
    const QPoint made(100, 200);
    const std::vector<Row> rows = {
        {"inside", QRect(5, 3, 10, 7), QRect(105, 203, 10, 7)},
        {"touching every side", QRect(0, 0, 40, 30), QRect(100, 200, 40, 30)},
        {"one pixel", QRect(39, 29, 1, 1), QRect(139, 229, 1, 1)},
        {"clear all over", QRect(), QRect()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QImage shadow(40, 30, QImage::Format_ARGB32_Premultiplied);
        shadow.fill(Qt::transparent);
        if (!row.covered.isEmpty()) {
            QPainter painter(&shadow);
            painter.fillRect(row.covered, QColor(0, 0, 0, 100));
            painter.fillRect(row.covered.topLeft().x(), row.covered.topLeft().y(), 1, 1,
                             QColor(200, 0, 0, 200));
        }
        PlacedShadowCache cache(kMegabyte);
        // 16 bytes or more: Qt hashes a shorter one reading past its end (within its page), which
        // memory checkers report.
        const ShadowMask mask{4, 4, std::vector<std::uint8_t>(16, 1)};
        const auto placement = PlacedShadowCache::onto(QRectF(0, 0, 4, 2), QRect(0, 0, 400, 400));
        int makes = 0;
        const auto make = [&](QPoint *at) {
            ++makes;
            *at = made;
            return shadow;
        };
        for (int round = 0; round < 2; ++round) {
            QPoint origin;
            const QImage got = cache.get(mask, 0xff000000, placement, &origin, make);
            EXPECT_EQ(makes, 1);
            if (row.kept.isEmpty()) {
                EXPECT_TRUE(got.isNull());
            } else {
                EXPECT_EQ(QRect(origin, got.size()), row.kept);
            }
            QImage expected = canvas(400, 400, kGreen);
            QImage frame = expected;
            QPainter(&expected).drawImage(made, shadow);
            QPainter(&frame).drawImage(origin, got);
            EXPECT_TRUE(frame == expected);
        }
        EXPECT_EQ(cache.count(), 1u);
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

namespace {

TextElementStyle maskStyle(double fontSize, bool bold = false)
{
    TextElementStyle style;
    style.fontSize = fontSize;
    style.bold = bold;
    return style;
}

// A text laid out, and the coverage the shadow painter draws it into.
struct MaskedText
{
    std::shared_ptr<const LaidOutText> laidOut;
    BlurredMaskCache::Coverage coverage;
};

MaskedText maskedText(const std::string &value, const TextElementStyle &style,
                      QPointF origin = {20, 20}, double resolution = 1.0)
{
    auto laidOut = LaidOutText::create(QString::fromStdString(value), style, 400.0);
    const QRectF region(origin - QPointF(10, 10), laidOut->size() + QSizeF(20, 20));
    return {laidOut, {laidOut->form(), origin, region, resolution}};
}

// Draws the coverage as the shadow painter does, counting the calls.
struct CoveragePainter
{
    MaskedText text;
    std::atomic<int> paints{0};

    QImage operator()()
    {
        ++paints;
        const BlurredMaskCache::Coverage &coverage = text.coverage;
        const QSize size(int(std::ceil(coverage.region.width() * coverage.resolution)),
                         int(std::ceil(coverage.region.height() * coverage.resolution)));
        QImage mask(size, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(coverage.resolution, coverage.resolution);
        painter.translate(-coverage.region.topLeft());
        text.laidOut->draw(painter, coverage.origin);
        return mask;
    }
};

} // namespace

TEST(RenderCaches, BlurredMasksAreKeptPerTextPlaceAndDeviation)
{
    // Each coverage blurs as blurCoverage blurs what it draws, from the cache or not; one laid out
    // anew from the same text and style (another slide's element) is taken without being drawn,
    // while another text, style, place or resolution is drawn and blurred for itself.
    struct Row
    {
        const char *name;
        std::string value;
        TextElementStyle style;
        QPointF origin;
        double resolution;
        MaskedText laidOut() const { return maskedText(value, style, origin, resolution); }
    };
    const TextElementStyle plain = maskStyle(30.0);
    const std::vector<Row> rows = {
        {"first", "Tonight: Juliet", plain, {20, 20}, 1.0},
        {"another text", "Tonight: Romeo", plain, {20, 20}, 1.0},
        {"another style", "Tonight: Juliet", maskStyle(30.0, true), {20, 20}, 1.0},
        {"another size", "Tonight: Juliet", maskStyle(31.0), {20, 20}, 1.0},
        {"another place", "Tonight: Juliet", plain, {20.25, 20}, 1.0},
        {"another resolution", "Tonight: Juliet", plain, {20, 20}, 0.5},
    };
    const std::vector<double> sigmas = {0.0, 1.5, 4.0};
    BlurredMaskCache cache(kMegabyte);
    for (int round = 0; round < 2; ++round) {
        for (const Row &row : rows) {
            // Laid out anew each round, as another slide's element is.
            const MaskedText text = row.laidOut();
            for (const double sigma : sigmas) {
                SCOPED_TRACE(std::string(row.name) + ", sigma " + std::to_string(sigma) +
                             ", round " + std::to_string(round));
                CoveragePainter paint{text};
                const ShadowMask expected = blurCoverage(paint(), sigma);
                const auto kept = cache.get(text.coverage, sigma, std::ref(paint));
                EXPECT_EQ(paint.paints, round == 0 ? 2 : 1)
                    << (round == 0 ? "taken for another coverage" : "drawn again");
                ASSERT_TRUE(kept);
                EXPECT_EQ(kept->width, expected.width);
                EXPECT_EQ(kept->height, expected.height);
                EXPECT_TRUE(kept->alpha == expected.alpha);
            }
        }
        EXPECT_EQ(cache.count(), rows.size() * sigmas.size());
    }

    // Without a budget nothing is kept.
    BlurredMaskCache none;
    CoveragePainter paint{rows.front().laidOut()};
    EXPECT_TRUE(none.get(paint.text.coverage, 1.5, std::ref(paint))->alpha ==
                blurCoverage(paint(), 1.5).alpha);
    EXPECT_EQ(none.count(), 0u);
}

TEST(RenderCaches, ShadowMasksAndPlacedShadowsAreMadeOnceForThreadsAskingTogether)
{
    // Six threads ask for three masks and their placed shadows, each thread in another order and
    // with its own layouts of the texts: each is drawn, blurred and placed once, with the pixels
    // of one made alone.
    const std::vector<std::string> texts = {"Tonight: Juliet", "Tonight: Romeo", "Tybalt"};
    const TextElementStyle style = maskStyle(30.0);
    constexpr int kThreads = 6;
    BlurredMaskCache masks(kMegabyte);
    PlacedShadowCache placed(64 * kMegabyte);
    std::vector<std::atomic<int>> paints(texts.size());
    std::vector<std::atomic<int>> placings(texts.size());
    const QRect bounds(0, 0, 800, 200);
    const auto placement = [&](const ShadowMask &mask) {
        return PlacedShadowCache::onto(QRectF(5.5, 7.25, mask.width * 1.7, mask.height * 1.7),
                                       bounds);
    };
    struct Got
    {
        std::shared_ptr<const ShadowMask> mask;
        QImage shadow;
        QPoint origin;
    };
    std::vector<std::vector<Got>> got(kThreads, std::vector<Got>(texts.size()));
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<MaskedText> laidOut;
            for (const std::string &value : texts)
                laidOut.push_back(maskedText(value, style));
            start.arrive_and_wait();
            for (std::size_t i = 0; i < texts.size(); ++i) {
                const std::size_t p = (i + std::size_t(t)) % texts.size();
                CoveragePainter paint{laidOut[p]};
                Got &mine = got[t][p];
                mine.mask = masks.get(laidOut[p].coverage, 2.0, std::ref(paint));
                paints[p] += paint.paints;
                std::vector<std::uint32_t> buffer;
                mine.shadow = placed.get(
                    *mine.mask, 0xcc000000, placement(*mine.mask), &mine.origin, [&](QPoint *at) {
                        ++placings[p];
                        return colorizeShadowOnto(
                            *mine.mask, 0xcc000000,
                            QRectF(5.5, 7.25, mine.mask->width * 1.7, mine.mask->height * 1.7),
                            bounds, at, buffer);
                    });
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(masks.count(), texts.size());
    EXPECT_EQ(placed.count(), texts.size());
    for (std::size_t p = 0; p < texts.size(); ++p) {
        SCOPED_TRACE(texts[p]);
        EXPECT_EQ(paints[p], 1) << "drawn more than once";
        EXPECT_EQ(placings[p], 1) << "placed more than once";
        CoveragePainter paint{maskedText(texts[p], style)};
        const ShadowMask alone = blurCoverage(paint(), 2.0);
        std::vector<std::uint32_t> buffer;
        QPoint at;
        const QImage shadowAlone = colorizeShadowOnto(
            alone, 0xcc000000, QRectF(5.5, 7.25, alone.width * 1.7, alone.height * 1.7), bounds,
            &at, buffer);
        // Drawn over a frame, as the kept shadow lacks the clear border of the one made.
        QImage expected = canvas(bounds.width(), bounds.height(), kWhite);
        QPainter(&expected).drawImage(at, shadowAlone);
        for (int t = 0; t < kThreads; ++t) {
            ASSERT_TRUE(got[t][p].mask);
            EXPECT_TRUE(got[t][p].mask->alpha == alone.alpha);
            EXPECT_EQ(got[t][p].shadow.cacheKey(), got[0][p].shadow.cacheKey()) << "made twice";
            QImage frame = canvas(bounds.width(), bounds.height(), kWhite);
            QPainter(&frame).drawImage(got[t][p].origin, got[t][p].shadow);
            EXPECT_TRUE(frame == expected);
        }
    }
}

TEST(RenderCaches, LargeGlyphsAreMadeOnceForThreadsPaintingTogether)
{
    // Qt gives each thread font engines of its own: the glyphs one thread rasterised serve the
    // others all the same, and threads painting the same text together rasterise each glyph once.
    const auto paint = [](RenderCaches &caches) {
        QImage target(2000, 400, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::white);
        const LayoutBlockMap blocks = buildElements(
            mapOf({element("t", text("Juliet and Romeo, Tybalt", 30.0, TextAlign::left), 0, 0, 500,
                           100)}),
            {});
        PaintContext context;
        context.renderScale = RenderScale{4.0};
        context.caches = &caches;
        QPainter painter(&target);
        paintBlocks(painter, blocks, context);
        return target;
    };
    RenderCaches alone;
    QImage expected;
    std::thread([&] { expected = paint(alone); }).join();
    const std::size_t glyphs = alone.largeGlyphs.count();
    ASSERT_GT(glyphs, 0u);
    std::thread([&] { EXPECT_TRUE(paint(alone) == expected); }).join();
    EXPECT_EQ(alone.largeGlyphs.count(), glyphs) << "another thread rasterised them again";

    constexpr int kThreads = 6;
    RenderCaches caches;
    std::vector<QImage> frames(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (QImage &frame : frames)
        threads.emplace_back([&] {
            start.arrive_and_wait();
            frame = paint(caches);
        });
    for (std::thread &thread : threads)
        thread.join();
    for (const QImage &frame : frames)
        EXPECT_TRUE(frame == expected);
    EXPECT_EQ(caches.largeGlyphs.count(), glyphs);
    EXPECT_EQ(caches.largeGlyphs.bytes(), alone.largeGlyphs.bytes());
}
