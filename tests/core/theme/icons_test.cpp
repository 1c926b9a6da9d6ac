/*
 * Checks that an icon code point and its ligature name lead to the same glyph in the loaded icon
 * font, and that an icon drawn to a pixmap leaves real ink. Each table row goes two ways: through
 * QRawFont from the code point, and through text layout from the name. The two glyph indexes must
 * agree, so a wrong code point fails even if it draws some other valid icon.
 */
#include "core/theme/icons.h"

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

// The glyph a Material Icons ligature name draws: the font maps names onto its icons, so the
// code point must give the same glyph as the name.
quint32 ligatureGlyph(const QFont &font, const QString &name)
{
    QTextLayout layout(name, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough that a long name such as "video_settings" stays on this one line; a wrapped name
    // would not be shaped into its single icon.
    line.setLineWidth(10000);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // A name the font does not map stays a row of letter glyphs, so anything but one glyph in one
    // run yields 0, the missing-glyph index. The caller has already required its own index to be
    // non-zero, so 0 cannot match by accident.
    if (runs.size() != 1 || runs.first().glyphIndexes().size() != 1)
        return 0;
    return runs.first().glyphIndexes().first();
}

TEST(IconGlyphs, EveryNamedGlyphIsTheIconOfItsName)
{
    struct Case
    {
        const char *ligature;
        IconGlyph glyph;
    };
    const Case cases[] = {
        {"error", icons::error},
        {"check", icons::check},
        {"folder", icons::folder},
        {"video_settings", icons::videoSettings},
        {"slideshow", icons::slideshow},
        {"settings", icons::settings},
        {"connected_tv", icons::connectedTv},
        {"perm_media", icons::permMedia},
        {"help", icons::help},
        {"open_in_new", icons::openInNew},
        {"expand_more", icons::expandMore},
        {"expand_less", icons::expandLess},
        {"expand", icons::expand},
        {"low_priority", icons::lowPriority},
        {"drag_handle", icons::dragHandle},
        {"content_copy", icons::contentCopy},
        {"delete", icons::deleteIcon},
        {"edit", icons::edit},
        {"theater_comedy", icons::theaterComedy},
        {"tram", icons::tram},
        {"sticky_note_2", icons::stickyNote2},
        {"display_settings", icons::displaySettings},
        {"add_circle", icons::addCircle},
        {"more_vert", icons::moreVert},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ligature);
        const QString family = iconFontFamily(c.glyph.font);
        ASSERT_FALSE(family.isEmpty());
        QFont font(family);
        font.setPixelSize(24);
        const QRawFont raw = QRawFont::fromFont(font);
        // Qt silently substitutes another family for one it cannot find; stopping here keeps the
        // glyph indexes below from being read out of the wrong font.
        ASSERT_EQ(raw.familyName(), family);
        const char32_t codePoint = c.glyph.codePoint;
        EXPECT_TRUE(raw.supportsCharacter(uint(codePoint)));
        const QList<quint32> indexes = raw.glyphIndexesForString(QString::fromUcs4(&codePoint, 1));
        ASSERT_EQ(indexes.size(), 1);
        EXPECT_NE(indexes.first(), 0u);
        EXPECT_EQ(indexes.first(), ligatureGlyph(font, QString::fromLatin1(c.ligature)));
    }
}

TEST(IconGlyphs, PixmapPaintsTheGlyph)
{
    const QImage image = iconPixmap(icons::folder, Qt::white, 24).toImage();
    // Counts pixels more than half opaque, so faint antialiased edges do not add up to a pass. For
    // a 24 by 24 image the count must exceed 144.
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    // A folder covers a good part of its square; a missing glyph paints nothing or a thin box.
    EXPECT_GT(painted, image.width() * image.height() / 4);
}

} // namespace
} // namespace tavrel
