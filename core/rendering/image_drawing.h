#pragma once

#include "core/rendering/render_scale.h"

#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QSize>

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>

class QPainter;

namespace tavrel {

// Big reductions look grainy when sampled bilinearly, so the better qualities shrink a large
// picture with an area filter first. Recent results are kept, since slides are painted again and
// again; what is kept is bounded by a number of copies and a byte budget (one copy larger than
// the budget is still kept). Safe to share between threads.
class ShrunkPictureCache final
{
public:
    static constexpr std::size_t kDefaultCapacity = 64;
    static constexpr std::size_t kDefaultBudgetBytes = 128u * 1024u * 1024u;

    explicit ShrunkPictureCache(std::size_t budgetBytes = kDefaultBudgetBytes,
                                std::size_t capacity = kDefaultCapacity);
    ShrunkPictureCache(const ShrunkPictureCache &) = delete;
    ShrunkPictureCache &operator=(const ShrunkPictureCache &) = delete;

    // The picture shrunk to the size, smoothed or by picking pixels, kept or taken from what is
    // kept.
    QImage get(const QImage &image, const QSize &size, bool smooth);
    // The picture as the painter would draw it scaled into target (in its coordinates) when the
    // painter only scales and moves: a tile of device pixels to be drawn at topLeft, transparent
    // around the picture. A slide shown again and again, or many slides showing one picture,
    // then copy pixels instead of sampling the picture anew. Null when the tile would be larger
    // than the budget.
    QImage getPlaced(const QImage &image, const QPainter &painter, const QRectF &target,
                     QPoint &topLeft);

    std::size_t bytes() const;
    std::size_t count() const;
    std::size_t budgetBytes() const { return m_budgetBytes; }
    std::size_t capacity() const { return m_capacity; }

private:
    struct Entry
    {
        qint64 key;
        QSize size;
        bool smooth;
        QImage image;
        // For a placed tile: the target in the tile's pixels and the painter's hints.
        QRectF placed;
        int hints = 0;
    };
    void keep(Entry entry);

    const std::size_t m_budgetBytes;
    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries;
    std::size_t m_bytes = 0;
};

// Draws the picture as large as fits inside the box, centred, keeping its aspect ratio, sampled
// with the quality (kDefaultImageFilterQuality when none). Nothing for a null picture or an
// empty box. A picture shrunk much is kept in the cache for the next paint; without a cache it
// is shrunk again every time, to the same pixels.
// Sampled without smoothing under a painter that only scales and moves, it is taken placed from
// the placed cache when one is given.
void drawImageContained(QPainter &painter, const QImage &image, const QRectF &box,
                        std::optional<ImageFilterQuality> quality,
                        ShrunkPictureCache *cache = nullptr, ShrunkPictureCache *placed = nullptr);

} // namespace tavrel
