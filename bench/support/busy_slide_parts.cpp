#include "bench/support/busy_slide_parts.h"

namespace tavrel::bench {

QImage picture(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = ((x * 7 + y * 13 + seed * 31) * 2654435761u >> 26) & 15;
            line[x] = qRgb((x * 255 / width + noise) & 255, (y * 255 / height + seed * 40) & 255,
                           (128 + noise * 4 + seed * 17) & 255);
        }
    }
    return image;
}

LayoutElementModel element(const std::string &path, LayoutElementChild child, double x, double y,
                           double width, double height)
{
    LayoutElementModel model;
    model.uid = ElementRef::fromString(path);
    model.xPos = x;
    model.yPos = y;
    model.width = width;
    model.height = height;
    model.child = std::move(child);
    return model;
}

TextElementStyle shadowed(double fontSize, double blur)
{
    TextElementStyle style;
    style.fontSize = fontSize;
    style.color = 0xffffffff;
    style.bold = true;
    style.shadowColor = 0xcc000000;
    style.shadowXOffset = 3.0;
    style.shadowYOffset = 4.0;
    style.shadowBlurRadius = blur;
    return style;
}

} // namespace tavrel::bench
