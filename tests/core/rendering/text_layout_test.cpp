#include "render_test_support.h"

#include "core/font-loading/built_in_fonts.h"
#include "core/font-loading/font_loading.h"
#include "core/rendering/text_layout.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

using namespace tavrel;
using namespace tavrel::testing;

namespace {

TextElementStyle style(double fontSize = 48.0, TextAlign alignment = TextAlign::left)
{
    TextElementStyle s;
    s.fontSize = fontSize;
    s.alignment = alignment;
    return s;
}

std::vector<std::string> linesOf(const LaidOutText &text)
{
    std::vector<std::string> lines;
    for (const QString &line : text.lineTexts())
        lines.push_back(line.toStdString());
    return lines;
}

// A text drawn in black at 4 times its size, from the renderer's glyph cache where its glyphs
// are large enough; viaQt turns the painter by a thousandth of a degree, which makes Qt fill
// the same glyphs as outlines instead.
QImage paintFourTimes(const LaidOutText &text, int width, int height, bool viaQt)
{
    QImage image = canvas(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(4.0, 4.0);
    if (viaQt)
        painter.rotate(0.001);
    painter.setPen(Qt::black);
    text.draw(painter, QPointF(10, 10));
    return image;
}

} // namespace

TEST(TextLayout, UnknownFamiliesFallBackToArialMetrics)
{
    for (const char *family : {"Arial", "No Such Family Anywhere", ""}) {
        SCOPED_TRACE(family);
        TextElementStyle s = style();
        s.fontFamily = family;
        EXPECT_EQ(QFontInfo(slideFont(s)).family(), QString("Liberation Sans"));
    }
    EXPECT_EQ(resolveFontFamily("Liberation Serif"), QString("Liberation Serif"));
}

TEST(TextLayout, ShowFontsResolveThroughTheFontLoadingService)
{
    QFile file("/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(FontLoading::loadFont("Our Show Typeface", file.readAll()).success);
    EXPECT_EQ(resolveFontFamily("Our Show Typeface"), QString("Liberation Mono"));
    TextElementStyle s = style();
    s.fontFamily = "Our Show Typeface";
    EXPECT_EQ(QFontInfo(slideFont(s)).family(), QString("Liberation Mono"));
}

// Qt holds its font database lock while it tells of a registration, and workers laying out
// text ask it about families through the shared cache: neither may wait for the other.
TEST(TextLayout, FontsRegisteredOnTheUiThreadWhileWorkersLayOutTextWithTheSharedCache)
{
    QFile file("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray fontBytes = file.readAll();
    // Registered first, as the program does at start: the built-in faces are not this test's.
    registerBuiltInFonts();

    // A deadlock would hang the test run: end the process with a failure instead.
    std::mutex watchMutex;
    std::condition_variable watchDone;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock lock(watchMutex);
        if (!watchDone.wait_for(lock, std::chrono::seconds(120), [&] { return finished; })) {
            std::fprintf(stderr, "font registration and text layout waited for each other\n");
            std::_Exit(EXIT_FAILURE);
        }
    });

    InstalledFontFamilies families;
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 4; ++worker) {
        workers.emplace_back([&, worker] {
            // Families no one has, so that every layout asks Qt through the cache.
            for (int n = 0; !stop.load(); ++n) {
                TextElementStyle s = style(24.0);
                s.fontFamily = "Absent Family " + std::to_string(worker) + "-" + std::to_string(n);
                LaidOutText::create("Tonight: Juliet", s, 400.0, &families);
            }
        });
    }
    int registered = 0;
    for (int round = 0; round < 150; ++round) {
        const int id = QFontDatabase::addApplicationFontFromData(fontBytes);
        if (id >= 0) {
            ++registered;
            QFontDatabase::removeApplicationFont(id);
        }
    }
    stop.store(true);
    for (std::thread &worker : workers)
        worker.join();
    {
        std::lock_guard lock(watchMutex);
        finished = true;
    }
    watchDone.notify_one();
    watchdog.join();

    EXPECT_EQ(registered, 150);
    EXPECT_TRUE(families.has("Liberation Serif"));
    EXPECT_FALSE(families.has("Absent Family 0-0"));
}

TEST(TextLayout, AdvancesGrowLinearlyWithTheFontSize)
{
    // Unhinted design metrics: ten times the size is ten times as wide (but for Qt's 1/64 pixel
    // steps); hinted advances, rounded to whole pixels, are off by more than a percent.
    const QString sample("Tonight the role of Juliet is played by");
    const double small = LaidOutText::create(sample, style(24.0), 1e6)->size().width();
    const double large = LaidOutText::create(sample, style(240.0), 1e6)->size().width();
    EXPECT_GT(small, 300.0);
    EXPECT_NEAR(large / small, 10.0, 6e-3);
}

TEST(TextLayout, BreaksAtLineFeedsAndWrapsWithinTheWidth)
{
    struct Row
    {
        const char *name;
        QString text;
        double width;
        std::vector<std::string> lines;
    };
    const std::vector<Row> rows = {
        {"line feed", "Ann\nBob", 1000, {"Ann", "Bob"}},
        {"carriage return and line feed", "Ann\r\nBob", 1000, {"Ann", "Bob"}},
        {"empty line between", "Ann\n\nBob", 1000, {"Ann", "", "Bob"}},
        {"wraps at spaces", "one two three", 150, {"one ", "two ", "three"}},
        {"no wrap needed", "one two three", 2000, {"one two three"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto laidOut = LaidOutText::create(row.text, style(), row.width);
        EXPECT_EQ(linesOf(*laidOut), row.lines);
    }
}

TEST(TextLayout, ParagraphIsAsWideAsItsLongestLineUntilItWraps)
{
    const auto unwrapped = LaidOutText::create("short\nlonger line", style(), 2000);
    EXPECT_LT(unwrapped->size().width(), 2000);
    EXPECT_DOUBLE_EQ(unwrapped->size().width(), unwrapped->longestLine());

    const auto wrapped = LaidOutText::create("a rather long line of text that wraps", style(), 300);
    EXPECT_GT(wrapped->lineCount(), 1);
    EXPECT_DOUBLE_EQ(wrapped->size().width(), 300);
    EXPECT_LE(wrapped->longestLine(), 300);
    // Two lines of a 48-unit font are close to 2 x 48 x 1.15 high.
    const auto two = LaidOutText::create("a\nb", style(), 1000);
    EXPECT_NEAR(two->size().height(), 2 * 48 * 1.15, 6.0);
}

TEST(TextLayout, NarrowAndZeroWidthsEnd)
{
    for (double width : {0.0, -5.0, 1.0, std::nan(""), double(INFINITY)}) {
        SCOPED_TRACE(width);
        const auto laidOut = LaidOutText::create("abc def", style(), width);
        EXPECT_GE(laidOut->lineCount(), 1);
        EXPECT_TRUE(std::isfinite(laidOut->size().width()));
        EXPECT_TRUE(std::isfinite(laidOut->size().height()));
    }
    EXPECT_EQ(LaidOutText::create("abc", style(), 0.0)->lineCount(), 3);
}

TEST(TextLayout, CacheKeepsTheLayoutForTheSameWidth)
{
    TextLayoutCache cache("Hello there", style());
    const auto first = cache.layoutFor(200);
    EXPECT_EQ(cache.layoutFor(200), first);
    const auto other = cache.layoutFor(80);
    EXPECT_NE(other, first);
    EXPECT_GT(other->lineCount(), first->lineCount());
}

TEST(TextLayout, LargeGlyphsFromTheCacheMatchQtsOwnDrawing)
{
    // At 4 times, 30-unit glyphs are 120 pixels: drawn from the renderer's glyph cache.
    for (TextAlign alignment : {TextAlign::left, TextAlign::justify}) {
        SCOPED_TRACE(toString(alignment));
        TextElementStyle s = style(30.0, alignment);
        s.underline = true;
        s.bold = true;
        const auto laidOut =
            LaidOutText::create("Justified words wrap across two lines here", s, 400);
        ASSERT_GT(laidOut->lineCount(), 1);
        const QImage cached = paintFourTimes(*laidOut, 1700, 500, false);
        const QImage outlines = paintFourTimes(*laidOut, 1700, 500, true);
        const QRect a = inkBounds(cached, kWhite, 100);
        const QRect b = inkBounds(outlines, kWhite, 100);
        ASSERT_FALSE(a.isEmpty());
        // Within a slide unit (4 pixels) where Qt rounds the underline's ends.
        EXPECT_NEAR(a.left(), b.left(), 2);
        EXPECT_NEAR(a.right(), b.right(), 5);
        EXPECT_NEAR(a.top(), b.top(), 2);
        EXPECT_NEAR(a.bottom(), b.bottom(), 2);
        const int inkA = countPixels(cached, kBlack, 100);
        const int inkB = countPixels(outlines, kBlack, 100);
        EXPECT_NEAR(inkA, inkB, inkB * 0.03);
    }
}

TEST(TextLayout, LargeGlyphsWithOverlappingContoursAreFilledWhole)
{
    // Cinzel's bold draws its letters as overlapping contours, as TrueType allows: filled by
    // the even-odd rule, the overlaps would come out as white seams.
    TextElementStyle s = style(40.0);
    s.fontFamily = "Cinzel";
    s.bold = true;
    const auto laidOut = LaidOutText::create("JULIET", s, 1e6);
    const QImage cached = paintFourTimes(*laidOut, 1400, 300, false);
    const QImage outlines = paintFourTimes(*laidOut, 1400, 300, true);
    ASSERT_GT(countPixels(outlines, kBlack, 100), 10000);
    int seams = 0;
    for (int y = 0; y < cached.height(); ++y)
        for (int x = 0; x < cached.width(); ++x)
            seams += qGray(outlines.pixel(x, y)) < 40 && qGray(cached.pixel(x, y)) > 160 ? 1 : 0;
    EXPECT_LT(seams, 20);
}

TEST(TextLayout, LargeTextDrawsAlikeWhateverTheThreadDrewBefore)
{
    // Qt leaves the subpixel shift of the last glyph it drew from its own glyph cache on the
    // thread's face. Large glyphs, from the renderer's glyph cache or filled by Qt, must not
    // carry it: an export's worker paints the same pixels whichever slides it painted before.
    TextElementStyle s = style(40.0);
    s.fontFamily = "Cinzel";
    const auto paintOnThread = [&](bool viaQt, std::optional<double> unscaledAt) {
        QImage image;
        std::thread([&] {
            const auto text = LaidOutText::create("Tonight: Juliet", s, 1e6);
            if (unscaledAt) {
                // At its own size, 40 pixels, Qt draws the text from its glyph cache.
                QImage scratch = canvas(400, 80);
                QPainter painter(&scratch);
                painter.setPen(Qt::black);
                text->draw(painter, QPointF(*unscaledAt, 10));
            }
            image = paintFourTimes(*text, 1500, 300, viaQt);
        }).join();
        return image;
    };
    for (const bool viaQt : {false, true}) {
        const QImage fresh = paintOnThread(viaQt, std::nullopt);
        ASSERT_GT(countPixels(fresh, kBlack, 100), 10000);
        for (const double x : {0.3, 0.55, 0.8}) {
            SCOPED_TRACE(std::to_string(x) + (viaQt ? " filled by Qt" : " from the cache"));
            EXPECT_TRUE(paintOnThread(viaQt, x) == fresh);
        }
    }
}

TEST(TextLayout, TextStyleAtARenderScale)
{
    TextElementStyle s = style(48.0);
    s.bold = true;
    s.italics = true;
    s.underline = true;
    s.color = kRed;
    s.shadowColor = kBlue;
    s.shadowBlurRadius = 5.0;

    const TextStyle plain = asTextStyle(s, 2.0);
    EXPECT_DOUBLE_EQ(plain.font.pointSizeF(), 96.0);
    EXPECT_EQ(plain.font.weight(), QFont::Bold);
    EXPECT_TRUE(plain.font.italic());
    EXPECT_TRUE(plain.font.underline());
    EXPECT_EQ(plain.color, kRed);
    EXPECT_FALSE(plain.shadow) << "a blur without an offset draws no shadow";

    s.shadowYOffset = 2.0;
    const TextStyle shadowed = asTextStyle(s, 0.5);
    ASSERT_TRUE(shadowed.shadow);
    EXPECT_EQ(shadowed.shadow->color, kBlue);
    EXPECT_EQ(shadowed.shadow->offset, QPointF(0.0, 1.0));
    EXPECT_DOUBLE_EQ(shadowed.shadow->blurRadius, 2.5);
    s.bold = false;
    EXPECT_EQ(asTextStyle(s, 1.0).font.weight(), QFont::Normal);
}
