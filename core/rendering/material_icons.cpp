/*
 * Turns icon-font glyphs into outlines scaled to a unit square and keeps them for the life of the
 * process. The first request loads every icon through loadPath, which tries the font files in
 * order. Later requests only index the shared array, so a caller on any thread gets a reference
 * that stays valid.
 */
#include "core/rendering/material_icons.h"

#include <QRawFont>
#include <QStringList>
#include <QTransform>

#include <array>
#include <mutex>

namespace tavrel {

namespace {

// Installed by the fonts-material-design-icons-iconfont package.
const QStringList &iconFontFiles()
{
    static const QStringList files{
        QStringLiteral(
            "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"),
        QStringLiteral("/usr/share/fonts/truetype/material-icons/MaterialIcons-Regular.ttf"),
    };
    return files;
}

// An enumerator added here also needs a place in the array and the loading loop of
// materialIconPath.
char32_t codepoint(MaterialIcon icon)
{
    switch (icon) {
    case MaterialIcon::person:
        return 0xe7fd;
    case MaterialIcon::noPhotography:
        return 0xf1a8;
    case MaterialIcon::personOff:
        return 0xe510;
    case MaterialIcon::sentimentDissatisfied:
        return 0xe811;
    case MaterialIcon::refresh:
        return 0xe5d5;
    }
    return 0;
}

constexpr double kReferenceSize = 240.0;

// A file that is invalid or lacks the glyph passes the search on to the next one; an empty path
// comes back when none serves.
QPainterPath loadPath(MaterialIcon icon)
{
    for (const QString &file : iconFontFiles()) {
        QRawFont font(file, kReferenceSize, QFont::PreferNoHinting);
        if (!font.isValid())
            continue;
        const char32_t cp = codepoint(icon);
        const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&cp, 1));
        // Glyph 0 is the font's "missing" glyph, so it counts as not found.
        if (glyphs.isEmpty() || glyphs.front() == 0)
            continue;
        // The glyphs fill the em square, from the baseline up by one em.
        QPainterPath path = font.pathForGlyph(glyphs.front());
        // QTransform applies the step added last first: a point at y = -240 moves to 0 and one on
        // the baseline to 240, then the division by 240 gives 0 and 1.
        QTransform toUnit;
        toUnit.scale(1.0 / kReferenceSize, 1.0 / kReferenceSize);
        toUnit.translate(0.0, kReferenceSize);
        return toUnit.map(path);
    }
    return {};
}

} // namespace

const QPainterPath &materialIconPath(MaterialIcon icon)
{
    static std::once_flag once;
    static std::array<QPainterPath, 5> paths;
    // An icon that failed to load stays empty until the process ends, as nothing runs this again.
    std::call_once(once, [] {
        for (MaterialIcon each :
             {MaterialIcon::person, MaterialIcon::noPhotography, MaterialIcon::personOff,
              MaterialIcon::sentimentDissatisfied, MaterialIcon::refresh})
            paths[static_cast<std::size_t>(each)] = loadPath(each);
    });
    return paths[static_cast<std::size_t>(icon)];
}

} // namespace tavrel
