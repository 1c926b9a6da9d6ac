#include "core/rendering/rendering_warm_up.h"

#include "core/async/background_work.h"
#include "core/font-loading/built_in_fonts.h"
#include "core/rendering/material_icons.h"
#include "core/rendering/text_layout.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>

namespace tavrel {

QFuture<void> warmUpSlideRendering()
{
    return runInBackground([] {
        registerBuiltInFonts();
        // Fontconfig's set-up and the database's lists and font matches are shared by every
        // thread; the font engines and their glyphs are each thread's own.
        QFontDatabase::families();
        TextElementStyle style;
        const auto text = LaidOutText::create(QStringLiteral("Tonight"), style, 1000.0);
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        text->draw(painter, QPointF());
        painter.end();
        materialIconPath(MaterialIcon::person);
    });
}

} // namespace tavrel
