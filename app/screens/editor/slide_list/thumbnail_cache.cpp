/*
 * Keeps one rendered miniature per slide uid together with a Look, a record of what went into it.
 * thumbnail() builds the Look of the present slide and returns the kept image if both agree,
 * otherwise it renders and replaces the entry. isCurrent() makes the same comparison without
 * rendering, so a caller can tell beforehand whether a repaint would bring a new picture.
 */
#include "app/screens/editor/slide_list/thumbnail_cache.h"

#include "core/rendering/player.h"

#include <cmath>

namespace tavrel {

namespace {

QSize pixelsOf(const QSize &frame, qreal devicePixelRatio)
{
    // A ratio of zero or less counts as 1. Sizes are rounded up so the frame is covered: 100 by 75
    // at 1.25 gives 125 by 94.
    const qreal ratio = devicePixelRatio > 0.0 ? devicePixelRatio : 1.0;
    return QSize(int(std::ceil(frame.width() * ratio)), int(std::ceil(frame.height() * ratio)));
}

} // namespace

bool ThumbnailCache::Look::sameAs(const Look &other) const
{
    // Anything new that affects the picture must be added to Look and compared here, or stale
    // miniatures are kept. The elements come last, after the smaller comparisons.
    return found == other.found && pixels == other.pixels && slideSize == other.slideSize &&
           background == other.background && elements == other.elements;
}

ThumbnailCache::ThumbnailCache(const SlideImageSource *images, RenderTheme theme)
    : m_images(images), m_theme(theme)
{}

ThumbnailCache::Look ThumbnailCache::lookOf(const SlideMap &slides, const std::string &uid,
                                            const SlideSizeModel &slideSize, const QSize &pixels)
{
    Look look;
    look.slideSize = slideSize;
    look.pixels = pixels;
    // An unknown uid keeps found false, so its empty frame is cached too, yet never matches a real
    // slide that happens to have no elements.
    if (const SlideModel *slide = slides.find(uid)) {
        look.found = true;
        look.elements = slide->elements;
        look.background = getSlideBackground(slides, *slide);
    }
    return look;
}

QImage ThumbnailCache::thumbnail(const SlideMap &slides, const std::string &uid,
                                 const SlideSizeModel &slideSize, const QSize &frame,
                                 qreal devicePixelRatio)
{
    const QSize pixels = pixelsOf(frame, devicePixelRatio);
    Look look = lookOf(slides, uid, slideSize, pixels);
    const auto found = m_entries.find(uid);
    if (found != m_entries.end() && found->second.look.sameAs(look))
        return found->second.image;

    ++m_renders;
    QImage image =
        renderSlideThumbnail(slides, uid, slideSize, m_images, pixels, m_theme, &m_caches);
    // The same fallback as in pixelsOf(), so the image's logical size matches the frame apart from
    // rounding.
    image.setDevicePixelRatio(devicePixelRatio > 0.0 ? devicePixelRatio : 1.0);
    m_entries.insert_or_assign(uid, Entry{std::move(look), image});
    return image;
}

bool ThumbnailCache::isCurrent(const SlideMap &slides, const std::string &uid,
                               const SlideSizeModel &slideSize, const QSize &frame,
                               qreal devicePixelRatio) const
{
    const auto found = m_entries.find(uid);
    return found != m_entries.end() &&
           found->second.look.sameAs(
               lookOf(slides, uid, slideSize, pixelsOf(frame, devicePixelRatio)));
}

void ThumbnailCache::retainOnly(const std::unordered_set<std::string> &uids)
{
    std::erase_if(m_entries, [&](const auto &entry) { return !uids.contains(entry.first); });
}

void ThumbnailCache::clear()
{
    m_entries.clear();
}

} // namespace tavrel
