/*
 * Fills a block map with ready-made views for the canvas benchmarks, choosing photo, text or shape
 * by the index modulo 5. Positions come from one generator with a fixed seed, and photos draw one
 * number more than the other kinds. Changing the mix or adding a draw therefore moves the blocks
 * that come after it.
 */
#include "bench/support/canvas_slide.h"

#include "core/rendering/element_views.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <random>
#include <string>

namespace tavrel::bench {

namespace {

QImage photo(int seed)
{
    QImage image(1200, 900, QImage::Format_RGB32);
    std::mt19937 random(static_cast<unsigned>(seed));
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1200, 900);
    // The seed picks both hues, so photos differ in colour: seed 5 runs from hue 185 to hue 95.
    gradient.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 120, 220));
    gradient.setColorAt(1, QColor::fromHsv(seed * 91 % 360, 200, 90));
    painter.fillRect(image.rect(), gradient);
    // The ellipses, with radii from 20 to 79, give the photo detail that a plain gradient lacks.
    for (int i = 0; i < 200; ++i) {
        painter.setBrush(QColor::fromRgb(random() & 0xffffff));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(random() % 1200, random() % 900), 20 + random() % 60,
                            20 + random() % 60);
    }
    return image;
}

} // namespace

LayoutBlockMap canvasBenchSlide()
{
    LayoutBlockMap blocks;
    std::mt19937 random(7);
    for (int i = 0; i < 100; ++i) {
        LayoutBlock block;
        block.id = ElementRef::fromSingle("element-" + std::to_string(i));
        block.xPos = random() % 1700;
        block.yPos = random() % 900;
        if (i % 5 == 0) {
            block.width = 240;
            block.height = 180;
            block.rotation = ((random() % 60) - 30) * 0.01;
            block.child = makeView(ImageElement{photo(i)});
        } else if (i % 5 == 1 || i % 5 == 3) {
            block.width = 400;
            block.height = 80;
            TextElementStyle style;
            style.fontSize = 36;
            style.color = 0xff202040;
            block.child = makeView(TextElement::make("Tonight the role is played by", style));
        } else {
            block.width = 150;
            block.height = 100;
            // Shapes have indexes ending in 2, 4, 7 or 9, so the parity test gives 20 squares and
            // 20 circles.
            block.child =
                makeView(ShapeElement{i % 2 ? ShapeElementType::circle : ShapeElementType::square,
                                      0xff3070c0, 0xff000000, 2.0});
        }
        blocks.insert(block.id, block);
    }
    return blocks;
}

ElementRef canvasBenchDraggedBlock()
{
    // Has to name an existing block whose index divides by 5, or the drag would not move a photo.
    return ElementRef::fromSingle("element-50");
}

} // namespace tavrel::bench
