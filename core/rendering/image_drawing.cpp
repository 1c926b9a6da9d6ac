#include "core/rendering/image_drawing.h"

#include "core/rendering/coverage_fill.h"
#include "core/rendering/pixel_buffers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// How many device pixels a side each pixel of the picture becomes when it lands on whole device
// pixels magnified by 2, 4, 8... alike both ways; 0 otherwise.
int powerOfTwoMagnification(const QRectF &onDevice, const QSize &picture)
{
    const auto whole = [](double value) {
        return std::isfinite(value) && value == std::floor(value);
    };
    const double times = onDevice.width() / picture.width();
    if (!whole(onDevice.left()) || !whole(onDevice.top()) || !whole(times) || times < 2.0 ||
        times > 4096.0 || onDevice.height() != times * picture.height())
        return 0;
    const int step = static_cast<int>(times);
    return (step & (step - 1)) == 0 ? step : 0;
}

// Writes the pixels x0 to x1 of a device row from a picture row magnified `step` times from
// `left`; a step known at compile time lets the compiler write whole squares at once.
template <int Step>
void widen(const QRgb *source, QRgb *line, std::int64_t left, int x0, int x1, int step = Step)
{
    if constexpr (Step != 0)
        step = Step;
    int x = x0;
    // The part of a square cut at x0, then whole squares, then the part cut at x1.
    const auto partial = [&](int end) {
        for (; x < end; ++x)
            line[x] = source[(x - left) / step];
    };
    const std::int64_t firstWhole = left + ((x0 - left + step - 1) / step) * step;
    partial(static_cast<int>(std::min<std::int64_t>(x1, firstWhole)));
    std::int64_t column = (x - left) / step;
    for (; x + step <= x1; x += step, ++column) {
        const QRgb pixel = source[column];
        for (int i = 0; i < step; ++i)
            line[x + i] = pixel;
    }
    partial(x1);
}

// Draws an opaque picture magnified by a power of two onto whole pixels of an image painted
// unclipped, as the raster engine would: its fixed-point steps through such a picture are
// exact, so each pixel becomes a square. Only the image's own rows are written, each picture
// row widened once, so a band of an export frame reads the few picture rows it shows instead of
// a tile as large as the frame. False, drawing nothing, when the picture and painter are not so.
bool drawMagnifiedOpaque(QPainter &painter, const QImage &image, const QRectF &onDevice)
{
    if (image.format() != QImage::Format_RGB32 || painter.hasClipping() ||
        painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver || !painter.device() ||
        painter.device()->devType() != QInternal::Image)
        return false;
    auto *frame = static_cast<QImage *>(painter.device());
    if ((frame->format() != QImage::Format_ARGB32_Premultiplied &&
         frame->format() != QImage::Format_RGB32) ||
        !frame->isDetached())
        return false;
    const int step = powerOfTwoMagnification(onDevice, image.size());
    if (step == 0)
        return false;
    const std::int64_t left = static_cast<std::int64_t>(onDevice.left());
    const std::int64_t top = static_cast<std::int64_t>(onDevice.top());
    const int x0 = static_cast<int>(std::clamp<std::int64_t>(left, 0, frame->width()));
    const int x1 = static_cast<int>(
        std::clamp<std::int64_t>(left + std::int64_t(image.width()) * step, 0, frame->width()));
    const int y0 = static_cast<int>(std::clamp<std::int64_t>(top, 0, frame->height()));
    const int y1 = static_cast<int>(
        std::clamp<std::int64_t>(top + std::int64_t(image.height()) * step, 0, frame->height()));
    const auto bytes = std::size_t(x1 - x0) * sizeof(QRgb);
    int widened = -1;
    QRgb *previous = nullptr;
    for (int y = y0; y < y1; ++y) {
        auto *line = reinterpret_cast<QRgb *>(frame->scanLine(y));
        const int row = static_cast<int>((y - top) / step);
        if (row == widened) {
            std::memcpy(line + x0, previous + x0, bytes);
        } else {
            const auto *source = reinterpret_cast<const QRgb *>(image.constScanLine(row));
            switch (step) {
            case 2:
                widen<2>(source, line, left, x0, x1);
                break;
            case 4:
                widen<4>(source, line, left, x0, x1);
                break;
            case 8:
                widen<8>(source, line, left, x0, x1);
                break;
            default:
                widen<0>(source, line, left, x0, x1, step);
            }
            widened = row;
        }
        previous = line;
    }
    return true;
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
                                     const QRectF &target, QPoint &topLeft, bool wait)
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
    const auto makeTile = [&] {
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
    };
    return find(Key{image.cacheKey(), size, false, placed, hints}, makeTile, wait);
}

QImage ShrunkPictureCache::find(const Key &key, const std::function<QImage()> &make, bool wait)
{
    using Waiting = MakingClaims<Key>::Waiting;
    std::unique_lock lock(m_mutex);
    // Made outside the lock, so other pictures are made meanwhile; the threads that need this
    // one wait for it instead of making it again.
    return m_making
        .get(
            lock, key,
            [&]() -> std::optional<QImage> {
                if (const Entry *kept = raiseKept(m_entries, key))
                    return kept->image;
                return std::nullopt;
            },
            make,
            [&](QImage made) -> std::optional<QImage> {
                if (!made.isNull())
                    keep(Entry{key, made});
                return made;
            },
            wait ? Waiting::wait : Waiting::leave)
        .value_or(QImage());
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
                        ShrunkPictureCache *placed, bool waitForPlaced)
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
        if (placed && quality == ImageFilterQuality::none && device.type() <= QTransform::TxScale &&
            drawMagnifiedOpaque(painter, image, device.mapRect(target))) {
            painter.restore();
            return;
        }
        QPoint topLeft;
        const QImage tile =
            placed && quality == ImageFilterQuality::none &&
                    painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                    device.type() <= QTransform::TxScale
                ? placed->getPlaced(image, painter, target, topLeft, waitForPlaced)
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
