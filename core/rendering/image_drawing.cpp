#include "core/rendering/image_drawing.h"

#include "core/rendering/coverage_fill.h"
#include "core/rendering/pixel_buffers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <exception>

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

// Marks an opaque picture as without alpha, so the painter copies it instead of blending it:
// the same bytes either way.
void markOpaque(QImage &image)
{
    if ((image.format() == QImage::Format_ARGB32 ||
         image.format() == QImage::Format_ARGB32_Premultiplied) &&
        isEveryPixelOpaque(image))
        image.reinterpretAsFormat(QImage::Format_RGB32);
}

QImage shrink(const QImage &image, const QSize &size, bool smooth)
{
    QImage shrunk = image.scaled(size, Qt::IgnoreAspectRatio,
                                 smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    markOpaque(shrunk);
    return shrunk;
}

} // namespace

ShrunkPictureCache::ShrunkPictureCache(std::size_t budgetBytes, std::size_t capacity)
    : m_budgetBytes(budgetBytes), m_capacity(capacity)
{}

QImage ShrunkPictureCache::get(const QImage &image, const QSize &size, bool smooth)
{
    return find(Key{image.cacheKey(), size, smooth, {}, 0},
                [&] { return shrink(image, size, smooth); });
}

QImage ShrunkPictureCache::getPlaced(const QImage &image, const QPainter &painter,
                                     const QRectF &target, QPoint &topLeft)
{
    const QTransform device = painter.deviceTransform();
    const QRectF onDevice = device.mapRect(target);
    const double left = std::floor(onDevice.left());
    const double top = std::floor(onDevice.top());
    const double width = std::ceil(onDevice.right()) - left;
    const double height = std::ceil(onDevice.bottom()) - top;
    if (!(width >= 1.0 && height >= 1.0 && width * height * 4.0 <= double(m_budgetBytes)))
        return {};
    topLeft = QPoint(static_cast<int>(left), static_cast<int>(top));
    // Moved by whole pixels, the picture covers the same pixels of the tile and samples them
    // alike; the tile is then drawn over the frame as the picture would have been.
    const QRectF placed = onDevice.translated(-left, -top);
    const QSize size{static_cast<int>(width), static_cast<int>(height)};
    const int hints = int(painter.renderHints());
    return find(Key{image.cacheKey(), size, false, placed, hints}, [&] {
        QImage tile =
            allocateImage(size.width(), size.height(), QImage::Format_ARGB32_Premultiplied);
        if (tile.isNull())
            return tile;
        tile.fill(Qt::transparent);
        {
            QPainter tilePainter(&tile);
            tilePainter.setRenderHints(QPainter::RenderHints(hints));
            tilePainter.setTransform(device * QTransform::fromTranslate(-left, -top));
            tilePainter.drawImage(target, image);
        }
        markOpaque(tile);
        return tile;
    });
}

QImage ShrunkPictureCache::find(const Key &key, const std::function<QImage()> &make)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&](const Entry &entry) { return entry.key == key; });
        if (it != m_entries.end()) {
            m_entries.splice(m_entries.begin(), m_entries, it);
            return it->image;
        }
        if (std::find(m_making.begin(), m_making.end(), key) == m_making.end())
            break;
        m_made.wait(lock);
    }
    // Made outside the lock, so other pictures are made meanwhile; the threads that need this
    // one wait above instead of making it again.
    m_making.push_back(key);
    lock.unlock();
    QImage made;
    std::exception_ptr failure;
    try {
        made = make();
    } catch (...) {
        failure = std::current_exception();
    }
    lock.lock();
    m_making.erase(std::find(m_making.begin(), m_making.end(), key));
    if (!made.isNull())
        keep(Entry{key, made});
    lock.unlock();
    m_made.notify_all();
    if (failure)
        std::rethrow_exception(failure);
    return made;
}

void ShrunkPictureCache::keep(Entry entry)
{
    m_bytes += bytesOf(entry.image);
    m_entries.push_front(std::move(entry));
    // Export-sized pictures are large: the budget, not only the count, bounds what is kept.
    while (m_entries.size() > 1 && (m_entries.size() > m_capacity || m_bytes > m_budgetBytes)) {
        m_bytes -= bytesOf(m_entries.back().image);
        m_entries.pop_back();
    }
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
                        std::optional<ImageFilterQuality> requested, ShrunkPictureCache *cache,
                        ShrunkPictureCache *placed)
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
        QPoint topLeft;
        const QImage tile =
            placed && quality == ImageFilterQuality::none &&
                    painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                    device.type() <= QTransform::TxScale
                ? placed->getPlaced(image, painter, target, topLeft)
                : QImage();
        if (tile.isNull()) {
            painter.drawImage(target, image);
        } else {
            useDevicePixels(painter);
            painter.drawImage(topLeft, tile);
        }
    }
    painter.restore();
}

} // namespace tavrel
