/*
 * Turns icon font glyphs into pixmaps and icons by drawing them as text. iconOf and toggleIconOf
 * go through iconPixmap, which asks iconFontFamily for the family and so loads the font file on
 * first use. When that fails, the result is a transparent pixmap of the usual size, so layouts
 * keep their shape.
 */
#include "core/theme/icons.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <array>
#include <optional>

namespace tavrel {

namespace {

const char *fontFile(IconFont font)
{
    switch (font) {
    case IconFont::material:
        return "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
    case IconFont::community:
        return "/usr/share/fonts/truetype/materialdesignicons-webfont/"
               "materialdesignicons-webfont.ttf";
    }
    return "";
}

} // namespace

QString iconFontFamily(IconFont font)
{
    // Registered once per font for the life of the process; the UI thread only.
    static std::array<std::optional<QString>, 2> families;
    // The enumerator's value is the index, so a third font needs a larger array.
    auto &family = families[static_cast<std::size_t>(font)];
    if (!family) {
        const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(fontFile(font)));
        const QStringList names =
            id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
        // A failure is stored as an empty name, which still counts as tried; the file is not
        // looked for again.
        family = names.isEmpty() ? QString() : names.first();
    }
    return *family;
}

QPixmap iconPixmap(IconGlyph glyph, const QColor &color, int pixelSize)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // At a ratio of 2, a size of 24 gives 48 by 48 real pixels, while the painter below still
    // works in 24 by 24.
    QPixmap pixmap(QSize(pixelSize, pixelSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap holds undefined pixels until it is filled.
    pixmap.fill(Qt::transparent);
    const QString family = iconFontFamily(glyph.font);
    if (family.isEmpty())
        return pixmap;
    QFont font(family);
    font.setPixelSize(pixelSize);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    const char32_t codePoint = glyph.codePoint;
    painter.drawText(QRect(0, 0, pixelSize, pixelSize), Qt::AlignCenter,
                     QString::fromUcs4(&codePoint, 1));
    return pixmap;
}

QIcon iconOf(IconGlyph glyph, const QColor &color, int pixelSize)
{
    return QIcon(iconPixmap(glyph, color, pixelSize));
}

QIcon toggleIconOf(IconGlyph glyph, const QColor &off, const QColor &on, int pixelSize)
{
    QIcon icon;
    // Both pixmaps are registered for the Normal mode; Qt derives the disabled look from them.
    icon.addPixmap(iconPixmap(glyph, off, pixelSize), QIcon::Normal, QIcon::Off);
    icon.addPixmap(iconPixmap(glyph, on, pixelSize), QIcon::Normal, QIcon::On);
    return icon;
}

} // namespace tavrel
