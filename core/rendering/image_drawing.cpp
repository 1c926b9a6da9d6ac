#include "core/rendering/image_drawing.h"

#include "core/rendering/coverage_fill.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tavrel {

namespace {

double deviceScaleOf(const QPainter &painter)
{
    const double scale = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

std::size_t bytesOf(const QImage &image)
{
    return static_cast<std::size_t>(std::max<qsizetype>(0, image.sizeInBytes()));
}

QImage shrink(const QImage &image, const QSize &size, bool smooth)
{
    return image.scaled(size, Qt::IgnoreAspectRatio,
                        smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
}

} // namespace

ShrunkPictureCache::ShrunkPictureCache(std::size_t budgetBytes, std::size_t capacity)
    : m_budgetBytes(budgetBytes), m_capacity(capacity)
{}

QImage ShrunkPictureCache::get(const QImage &image, const QSize &size, bool smooth)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->key == image.cacheKey() && it->size == size && it->smooth == smooth) {
            m_entries.splice(m_entries.begin(), m_entries, it);
            return it->image;
        }
    }
    QImage shrunk = shrink(image, size, smooth);
    m_entries.push_front(Entry{image.cacheKey(), size, smooth, shrunk});
    m_bytes += bytesOf(shrunk);
    // Export-sized pictures are large: the budget, not only the count, bounds what is kept.
    while (m_entries.size() > 1 && (m_entries.size() > m_capacity || m_bytes > m_budgetBytes)) {
        m_bytes -= bytesOf(m_entries.back().image);
        m_entries.pop_back();
    }
    return shrunk;
}

std::size_t ShrunkPictureCache::bytes() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

std::size_t ShrunkPictureCache::count() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

void drawImageContained(QPainter &painter, const QImage &image, const QRectF &box,
                        std::optional<ImageFilterQuality> requested, ShrunkPictureCache *cache)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0 || box.width() <= 0.0 ||
        box.height() <= 0.0)
        return;
    const double fit = std::min(box.width() / image.width(), box.height() / image.height());
    const QSizeF size(image.width() * fit, image.height() * fit);
    const QRectF target(box.x() + (box.width() - size.width()) / 2.0,
                        box.y() + (box.height() - size.height()) / 2.0, size.width(),
                        size.height());
    const ImageFilterQuality quality = requested.value_or(kDefaultImageFilterQuality);

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, quality != ImageFilterQuality::none);
    // A picture that comes out at its own size is copied pixel for pixel: sampling it smoothly
    // gains nothing and makes Qt hand the work to its thread pool.
    const QTransform device = painter.deviceTransform();
    if (device.type() <= QTransform::TxScale) {
        const QRectF onDevice = device.mapRect(target);
        if (std::abs(onDevice.width() - image.width()) < 1.0 &&
            std::abs(onDevice.height() - image.height()) < 1.0) {
            useDevicePixels(painter);
            painter.drawImage(QPoint(static_cast<int>(std::lround(onDevice.x())),
                                     static_cast<int>(std::lround(onDevice.y()))),
                              image);
            painter.restore();
            return;
        }
    }
    const double deviceScale = deviceScaleOf(painter);
    const QSize devicePixels(static_cast<int>(std::ceil(size.width() * deviceScale)),
                             static_cast<int>(std::ceil(size.height() * deviceScale)));
    const bool shrinksMuch = devicePixels.width() * 2 < image.width() &&
                             devicePixels.height() * 2 < image.height() &&
                             devicePixels.width() > 0 && devicePixels.height() > 0;
    if (shrinksMuch && quality != ImageFilterQuality::low &&
        painter.deviceTransform().type() <= QTransform::TxScale) {
        // Already at the device's resolution: copied pixel for pixel.
        const bool smooth = quality != ImageFilterQuality::none;
        const QImage shrunk =
            cache ? cache->get(image, devicePixels, smooth) : shrink(image, devicePixels, smooth);
        const QRectF onDevice = device.mapRect(target);
        useDevicePixels(painter);
        painter.drawImage(QPoint(static_cast<int>(std::lround(onDevice.x())),
                                 static_cast<int>(std::lround(onDevice.y()))),
                          shrunk);
    } else {
        painter.drawImage(target, image);
    }
    painter.restore();
}

} // namespace tavrel
