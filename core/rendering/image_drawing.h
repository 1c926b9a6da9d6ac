#pragma once

#include "core/rendering/making_claims.h"
#include "core/rendering/render_scale.h"

#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QSize>

#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <optional>

class QPainter;

namespace tavrel {

// Big reductions look grainy when sampled bilinearly, so the better qualities shrink a large
// picture with an area filter first. Recent results are kept, since slides are painted again and
// again; what is kept is bounded by a number of copies and a byte budget (one copy larger than
// the budget is still kept). Safe to share between threads: different pictures are made at the
// same time, and a thread that needs a picture another is making waits for it.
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
    // than the budget, or, when `wait` is false, while another thread is making it.
    QImage getPlaced(const QImage &image, const QPainter &painter, const QRectF &target,
                     QPoint &topLeft, bool wait = true);

    std::size_t bytes() const;
    std::size_t count() const;
    std::size_t budgetBytes() const { return m_budgetBytes; }
    std::size_t capacity() const { return m_capacity; }

private:
    struct Key
    {
        qint64 picture;
        QSize size;
        bool smooth;
        // For a placed tile: the target in the tile's pixels and the painter's hints.
        QRectF placed;
        int hints = 0;
        bool operator==(const Key &) const = default;
    };
    struct Entry
    {
        Key key;
        QImage image;
    };
    // The kept copy, or the one `make` gives, made outside the lock and kept.
    QImage find(const Key &key, const std::function<QImage()> &make, bool wait = true);
    void keep(Entry entry);

    const std::size_t m_budgetBytes;
    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries;
    MakingClaims<Key> m_making;
    std::size_t m_bytes = 0;
};

// Draws the picture as large as fits inside the box, centred, keeping its aspect ratio, sampled
// with the quality (kDefaultImageFilterQuality when none). Nothing for a null picture or an
// empty box. A picture shrunk much is kept in the cache for the next paint; without a cache it
// is shrunk again every time, to the same pixels.
// Sampled without smoothing under a painter that only scales and moves, it is taken placed from
// the placed cache when one is given, except an opaque picture magnified by a power of two onto
// whole pixels, which is then written straight into the painted image's rows. Without
// `waitForPlaced`, a placed copy another thread is making is not waited for: the picture is drawn
// as without the placed cache.
void drawImageContained(QPainter &painter, const QImage &image, const QRectF &box,
                        std::optional<ImageFilterQuality> quality,
                        ShrunkPictureCache *cache = nullptr, ShrunkPictureCache *placed = nullptr,
                        bool waitForPlaced = true);

} // namespace tavrel
