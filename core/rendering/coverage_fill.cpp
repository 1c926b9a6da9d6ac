#include "core/rendering/coverage_fill.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tavrel {

void fillPathCoverage(QPainter &painter, const QPainterPath &path, const QColor &color)
{
    if (color.alpha() == 0 || path.isEmpty())
        return;
    QPaintDevice *device = painter.device();
    const bool direct = color.alpha() == 255 || !device ||
                        !painter.testRenderHint(QPainter::Antialiasing) ||
                        painter.compositionMode() != QPainter::CompositionMode_SourceOver;
    if (direct) {
        painter.fillPath(path, color);
        return;
    }

    const QTransform transform = painter.deviceTransform();
    QRect box = transform.mapRect(path.boundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
    box &= reachableDevicePixels(painter);
    if (painter.hasClipping())
        box &= transform.mapRect(painter.clipBoundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (box.isEmpty())
        return;

    // One scratch buffer per painting thread.
    thread_local std::vector<std::uint32_t> buffer;
    buffer.assign(static_cast<std::size_t>(box.width()) * static_cast<std::size_t>(box.height()),
                  0);
    QImage coverage(reinterpret_cast<uchar *>(buffer.data()), box.width(), box.height(),
                    static_cast<qsizetype>(box.width()) * 4, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter scratch(&coverage);
        scratch.setRenderHint(QPainter::Antialiasing);
        scratch.setTransform(transform * QTransform::fromTranslate(-box.x(), -box.y()));
        scratch.fillPath(path, Qt::black);
    }

    // Coverage times the premultiplied colour, all products within 16 bits.
    const QColor premultiplied = QColor::fromRgba(qPremultiply(color.rgba()));
    const auto a = static_cast<std::uint16_t>(premultiplied.alpha());
    const auto r = static_cast<std::uint16_t>(premultiplied.red());
    const auto g = static_cast<std::uint16_t>(premultiplied.green());
    const auto b = static_cast<std::uint16_t>(premultiplied.blue());
    for (std::uint32_t &pixel : buffer) {
        const auto value = static_cast<std::uint16_t>(pixel >> 24);
        const auto scaled = static_cast<std::uint16_t>(value + (value >> 7));
        const std::uint32_t pa = static_cast<std::uint16_t>(scaled * a) >> 8;
        const std::uint32_t pr = static_cast<std::uint16_t>(scaled * r) >> 8;
        const std::uint32_t pg = static_cast<std::uint16_t>(scaled * g) >> 8;
        const std::uint32_t pb = static_cast<std::uint16_t>(scaled * b) >> 8;
        pixel = (pa << 24) | (pr << 16) | (pg << 8) | pb;
    }

    painter.save();
    useDevicePixels(painter);
    drawScratchImage(painter, box.topLeft(), coverage);
    painter.restore();
}

QRect reachableDevicePixels(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    if (!device)
        return {};
    // A raster engine paints into a picture whose pixels the device transform maps to: a
    // widget's window at its pixel ratio, the widget's own place in it being the system clip.
    // The widget's own size is logical and would reach only the part of it that lies within
    // that size counted in pixels.
    const QPaintEngine *engine = painter.paintEngine();
    const QPaintDevice *target = engine ? engine->paintDevice() : nullptr;
    if (target &&
        (target->devType() == QInternal::Image || target->devType() == QInternal::Pixmap)) {
        QRect pixels(0, 0, target->width(), target->height());
        const QRegion system = engine->systemClip();
        if (!system.isEmpty())
            pixels &= system.boundingRect();
        return pixels;
    }
    // What the painter adds below its own transforms: the device's pixel ratio and a widget's
    // offset in the window it is painted into.
    bool invertible = false;
    const QTransform logical = painter.combinedTransform().inverted(&invertible);
    if (!invertible)
        return {};
    const QTransform base = logical * painter.deviceTransform();
    return base.mapRect(QRectF(0, 0, device->width(), device->height())).toAlignedRect();
}

void useDevicePixels(QPainter &painter)
{
    // What stays after a reset is the device's own: its pixel ratio and, for a widget painted
    // into its window, the widget's offset there. Undoing it leaves the device's pixels.
    painter.resetTransform();
    painter.setWorldTransform(painter.deviceTransform().inverted());
}

void drawScratchImage(QPainter &painter, const QPoint &at, const QImage &image)
{
    const QPaintEngine *engine = painter.paintEngine();
    if (engine && engine->type() == QPaintEngine::Raster)
        painter.drawImage(at, image);
    else
        painter.drawImage(at, image.copy());
}

void strokePathCoverage(QPainter &painter, const QPainterPath &path, const QColor &color,
                        double width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setCapStyle(Qt::SquareCap);
    fillPathCoverage(painter, stroker.createStroke(path), color);
}

} // namespace tavrel
