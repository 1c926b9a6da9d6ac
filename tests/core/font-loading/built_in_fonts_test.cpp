/*
 * Checks that text naming a built-in font family is drawn in that family's own face, both by
 * asking Qt which face it picks and by comparing rendered pixels with the fallback. Small helpers
 * build a style, draw a word and measure its ink; the tests apply them to the whole family list,
 * to look-ups by name and to slides exported as JPEG. Registered fonts are state of the whole
 * process, so the test of single look-ups skips itself once an earlier one has registered them
 * all.
 */
#include "core/font-loading/built_in_fonts.h"
#include "core/models/json_fields.h"
#include "core/rendering/text_layout.h"
#include "core/slide_export/slide_export_test_support.h"
#include "core/slides/slide_model.h"

#include <QFontDatabase>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// Runs where fontconfig offers no font at all (no_system_fonts_main.cpp).
namespace tavrel::testing {
namespace {

const QString kWord = QStringLiteral("Hamburgefonstiv");
// Text in this name comes out in the fallback, which gives the picture that the built-in families
// are compared with.
constexpr const char *kMissingFamily = "No Such Family Anywhere";

TextElementStyle styleOf(const std::string &family, bool bold = false, bool italics = false)
{
    TextElementStyle style;
    style.fontFamily = family;
    style.fontSize = 64.0;
    style.alignment = TextAlign::left;
    style.bold = bold;
    style.italics = italics;
    return style;
}

// The face Qt draws Latin text of the style in.
QRawFont faceOf(const TextElementStyle &style)
{
    return QRawFont::fromFont(slideFont(style), QFontDatabase::Latin);
}

// Size, origin and left alignment are the same for each call, so two results can be compared pixel
// by pixel.
QImage inkOf(const TextElementStyle &style)
{
    QImage image(1400, 160, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    LaidOutText::create(kWord, style, 1e6)->draw(painter, QPointF(8, 8));
    return image;
}

// Glyph edges are smoothed into greys; a grey of 127 still counts as ink, 128 does not.
bool inked(QRgb pixel)
{
    return qGray(pixel) < 128;
}

// The area must lie within the image. QRect's bottom and right are the last row and column inside
// it, hence the <=: a height of 160 from 0 ends at 159.
int inkedPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += inked(image.pixel(x, y)) ? 1 : 0;
    return count;
}

// The share of the pixels inked in either picture that only one of them inks: 0 for the same
// glyphs at the same places, near 1 for unrelated ones.
double inkDifference(const QImage &a, const QImage &b, QRect area = {})
{
    // A default QRect is null and stands for the whole of the first picture; the second must then
    // be at least as large.
    if (area.isNull())
        area = a.rect();
    // Two pictures with 100 inked pixels each, 60 of them shared, give 140 in either and 80 in one
    // alone, a difference of 0.57.
    int either = 0;
    int one = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const bool inA = inked(a.pixel(x, y));
            const bool inB = inked(b.pixel(x, y));
            either += inA || inB ? 1 : 0;
            one += inA != inB ? 1 : 0;
        }
    }
    // Two blank pictures count as equal, and a blank one against an inked one gives 1. The callers
    // therefore check separately that something was drawn.
    return either == 0 ? 0.0 : double(one) / either;
}

// Two renderings of different faces differ in far more than this share of their ink; the same
// face drawn twice (or through a JPEG encoder) in far less.
constexpr double kOtherFace = 0.25;

TEST(BuiltInFonts, TheTestsSeeNoFontOfTheSystem)
{
    // Installed with Liberation Sans by the same Debian package, but not built in.
    ASSERT_TRUE(QFile::exists(
        QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf")));
    // With all built-in families registered, the checks below show that the other fonts are absent
    // for good and not just still waiting for registration.
    registerBuiltInFonts();
    EXPECT_FALSE(QFontDatabase::hasFamily(QStringLiteral("Liberation Serif")));
    EXPECT_FALSE(QFontDatabase::hasFamily(QStringLiteral("Liberation Mono")));
    EXPECT_FALSE(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")));
}

TEST(BuiltInFonts, EveryEntryIsDrawnInItsOwnFaceWithItsBoldAndItalic)
{
    // The faces each family ships besides its regular one: b bold, i italic, z bold italic.
    struct Row
    {
        const char *name;
        // The family Qt reports for the drawn face. It differs from the name in the Arial row
        // alone.
        const char *face;
        std::string faces;
    };
    const std::vector<Row> rows = {
        {"Abril Fatface", "Abril Fatface", ""},
        {"Alfa Slab One", "Alfa Slab One", ""},
        {"Arima Madurai", "Arima Madurai", "b"},
        {"Arvo", "Arvo", "biz"},
        {"Averia Serif Libre", "Averia Serif Libre", "biz"},
        {"Bebas Neue", "Bebas Neue", "b"},
        {"Cardo", "Cardo", "bi"},
        {"Chonburi", "Chonburi", ""},
        {"Cinzel", "Cinzel", "b"},
        {"Comfortaa", "Comfortaa", "b"},
        {"Concert One", "Concert One", ""},
        {"Cormorant Garamond", "Cormorant Garamond", "biz"},
        {"EB Garamond", "EB Garamond", "biz"},
        {"Fredoka One", "Fredoka One", ""},
        {"Gravitas One", "Gravitas One", ""},
        {"Libre Baskerville", "Libre Baskerville", "biz"},
        {"Limelight", "Limelight", ""},
        {"Lobster Two", "Lobster Two", "biz"},
        {"Lobster", "Lobster", ""},
        {"Lora", "Lora", "biz"},
        {"Merriweather", "Merriweather", "biz"},
        {"PT Serif", "PT Serif", "biz"},
        {"Passion One", "Passion One", "b"},
        {"Patua One", "Patua One", ""},
        {"Playfair Display", "Playfair Display", "biz"},
        {"Righteous", "Righteous", ""},
        {"Special Elite", "Special Elite", ""},
        {"Staatliches", "Staatliches", ""},
        {"Tinos", "Tinos", "biz"},
        {"Vollkorn", "Vollkorn", "biz"},
        // Drawn in the fallback on purpose: it has Arial's metrics.
        {"Arial", kFallbackFontFamily, "biz"},
    };
    // Stops the test on a different count, since the loop below uses the same index in both lists.
    ASSERT_EQ(int(rows.size()), int(builtInFontFamilies().size()));
    // Drawn once and compared with each row. Its own ink is checked first, because a blank
    // fallback would make the later differences meaningless.
    const QImage fallback = inkOf(styleOf(kMissingFamily));
    EXPECT_EQ(faceOf(styleOf(kMissingFamily)).familyName(), QString(kFallbackFontFamily));
    EXPECT_GT(inkedPixels(fallback, fallback.rect()), 2000) << "the fallback draws";

    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(builtInFontFamilies().at(qsizetype(i)), QString(row.name)) << "dropdown order";
        const QRawFont regular = faceOf(styleOf(row.name));
        EXPECT_EQ(regular.familyName(), QString(row.face));
        const QImage ink = inkOf(styleOf(row.name));
        // Has to hold before the comparison means anything: a blank picture against the fallback
        // would give a difference of 1 and pass for a face of its own.
        EXPECT_GT(inkedPixels(ink, ink.rect()), 1000);
        // Arial is drawn in the fallback face, so its picture cannot differ from the fallback's.
        // The std::string makes this a comparison of the text, not of pointers.
        if (row.face != std::string(kFallbackFontFamily)) {
            EXPECT_GT(inkDifference(ink, fallback), kOtherFace);
        }

        // The style toggles pick the family's own faces (their files name their style); without
        // one, Qt slants or emboldens the regular face, still of the same family.
        const QRawFont bold = faceOf(styleOf(row.name, true));
        EXPECT_EQ(bold.familyName(), QString(row.face));
        // Checked both ways: a row without b must give a style name without Bold, so a face added
        // to a family shows up here as well as one that was lost.
        EXPECT_EQ(bold.styleName().contains(QStringLiteral("Bold")),
                  (row.faces.find('b') != std::string::npos))
            << bold.styleName().toStdString();
        const QRawFont italic = faceOf(styleOf(row.name, false, true));
        EXPECT_EQ(italic.familyName(), QString(row.face));
        EXPECT_EQ(italic.styleName().contains(QStringLiteral("Italic")),
                  (row.faces.find('i') != std::string::npos))
            << italic.styleName().toStdString();
        const QRawFont both = faceOf(styleOf(row.name, true, true));
        EXPECT_EQ(both.familyName(), QString(row.face));
        // The whole name is compared because two of the words can come singly: Cardo has a bold
        // and an italic but no z, so its answer here must be something other than Bold Italic.
        EXPECT_EQ(both.styleName() == QStringLiteral("Bold Italic"),
                  (row.faces.find('z') != std::string::npos))
            << both.styleName().toStdString();
    }
}

TEST(BuiltInFonts, NamesAreFoundWhateverTheirCase)
{
    EXPECT_EQ(builtInFaceFamily(QStringLiteral("playfair display")),
              QStringLiteral("Playfair Display"));
    // The answer is the family that draws the text and not the name asked for, so Arial in any
    // case gives the fallback.
    EXPECT_EQ(builtInFaceFamily(QStringLiteral("ARIAL")), QString(kFallbackFontFamily));
    EXPECT_EQ(builtInFaceFamily(QString(kMissingFamily)), std::nullopt);
    EXPECT_EQ(builtInFaceFamily(QString()), std::nullopt);
}

// The first text of a slide waits for its own family and the fallback, not for all of them.
TEST(BuiltInFonts, ALookUpRegistersItsFamilyAndTheFallbackOnly)
{
    // Cinzel is the witness for full registration. Once it is present, the absence checks below
    // can no longer tell what a single look-up registers.
    if (QFontDatabase::hasFamily(QStringLiteral("Cinzel")))
        GTEST_SKIP() << "an earlier test in this process registered every family";
    EXPECT_EQ(builtInFaceFamily(QString(kMissingFamily)), std::nullopt);
    EXPECT_TRUE(QFontDatabase::hasFamily(QString(kFallbackFontFamily)))
        << "a name that is not built in is drawn in the fallback";
    // Each absence is checked before the call that would end it, so the order of these lines
    // matters.
    EXPECT_FALSE(QFontDatabase::hasFamily(QStringLiteral("Lobster")));
    EXPECT_EQ(builtInFaceFamily(QStringLiteral("lobster")), QStringLiteral("Lobster"));
    EXPECT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Lobster")));
    // Shows that the look-up goes by the whole name: Lobster Two begins with the name just asked
    // for and is still not registered.
    EXPECT_FALSE(QFontDatabase::hasFamily(QStringLiteral("Lobster Two")));
    EXPECT_FALSE(QFontDatabase::hasFamily(QStringLiteral("Cinzel")));
    registerBuiltInFonts();
    EXPECT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Cinzel")));
    // The look-up gives the same kind of answer after full registration, so callers need not know
    // which of the two came first.
    EXPECT_EQ(builtInFaceFamily(QStringLiteral("Cinzel")), QStringLiteral("Cinzel"));
}

// A slide as a show file stores it: a Lobster title over a Cinzel bold line, black on white.
SlideModel slideNaming(const std::string &uid, const std::string &title,
                       const std::string &subtitle)
{
    // The words between percent signs are placeholders filled in below. The leading percent sign
    // keeps %TITLE% from matching inside %SUBTITLE%.
    std::string document = R"({"uid": "%SLIDE%", "name": "%SLIDE%", "index": 0,
        "backgroundColor": {"a": 255, "r": 255, "g": 255, "b": 255}, "elements": {
        "title": {"uid": "title", "xPos": 160.0, "yPos": 200.0, "width": 1600.0,
            "height": 260.0, "rotation": 0.0, "child": {"elementType": "text",
            "text": "Tonight", "fontFamily": "%TITLE%", "fontSize": 180.0, "bold": false,
            "italics": false, "underline": false, "alignment": "center",
            "color": {"a": 255, "r": 0, "g": 0, "b": 0}}},
        "line": {"uid": "line", "xPos": 160.0, "yPos": 600.0, "width": 1600.0,
            "height": 200.0, "rotation": 0.0, "child": {"elementType": "text",
            "text": "Juliet", "fontFamily": "%SUBTITLE%", "fontSize": 120.0, "bold": true,
            "italics": false, "underline": false, "alignment": "center",
            "color": {"a": 255, "r": 0, "g": 0, "b": 0}}}}})";
    for (const auto &[key, value] : {std::pair<std::string, std::string>{"%SLIDE%", uid},
                                     {"%TITLE%", title},
                                     {"%SUBTITLE%", subtitle}}) {
        // Searches from the start after each replacement, since %SLIDE% stands in the document
        // twice. A value containing its own placeholder would keep this loop running for ever.
        for (std::size_t at; (at = document.find(key)) != std::string::npos;)
            document.replace(at, key.size(), value);
    }
    return SlideModel::fromMap(json::parseDocument(document));
}

TEST(BuiltInFonts, AnExportedSlideShowsTheBuiltInFamiliesItsShowNames)
{
    // Removes the exported files when it goes out of scope, so it has to outlive the export and
    // the loading of both pictures.
    QTemporaryDir folder;
    const fs::path directory(folder.path().toStdString());
    SlideModel named = slideNaming("named", "Lobster", "Cinzel");
    SlideModel missing = slideNaming("missing", kMissingFamily, kMissingFamily);
    // slideNaming writes index 0 for both slides; the 1 sets this one apart and gives its file the
    // prefix 002.
    missing.index = 1;
    SlideExportRequest request = requestFor({named, missing}, directory);
    request.quality = 95;
    // The request is moved into the export and must not be used afterwards.
    QFuture<void> future = exportSlideImages(std::move(request));
    ASSERT_TRUE(finishes(future));
    // The future is already finished here; the call rethrows an exception the export ended with,
    // which would otherwise go unnoticed.
    future.waitForFinished();

    const QImage withFamilies(QString::fromStdString((directory / "001_named.jpeg").string()));
    const QImage withFallback(QString::fromStdString((directory / "002_missing.jpeg").string()));
    // A picture that failed to load has size 0 by 0 and stops the test here, before pixels are
    // read from it.
    ASSERT_EQ(withFamilies.size(), QSize(1920, 1080));
    ASSERT_EQ(withFallback.size(), QSize(1920, 1080));
    // These areas repeat the boxes of the two elements in slideNaming and must change with them.
    // The slide's units equal pixels at 1920 by 1080.
    const QRect title(160, 200, 1600, 260);
    const QRect line(160, 600, 1600, 200);
    // Title and line are measured apart, so one family drawn correctly cannot hide that the other
    // fell back.
    for (const QRect &area : {title, line}) {
        EXPECT_GT(inkedPixels(withFamilies, area), 5000);
        EXPECT_GT(inkDifference(withFamilies, withFallback, area), kOtherFace);
    }
}

} // namespace
} // namespace tavrel::testing
