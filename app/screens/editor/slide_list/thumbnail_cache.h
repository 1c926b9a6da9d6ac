#pragma once

#include "core/rendering/element_painter.h"
#include "core/rendering/render_caches.h"
#include "core/rendering/slide_background.h"
#include "core/slides/slide_size_model.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace tavrel {

class SlideImageSource;

// The slide list's miniatures by slide uid. A miniature is rendered again only when what it shows
// changed: the slide's elements (compared by identity first, as the store shares every unchanged
// element), its effective background, the slide size or the pixel size. A slide moved in the deck
// or renamed keeps its picture.
class ThumbnailCache final
{
public:
    ThumbnailCache(const SlideImageSource *images, RenderTheme theme);
    ThumbnailCache(const ThumbnailCache &) = delete;
    ThumbnailCache &operator=(const ThumbnailCache &) = delete;

    // The miniature of the slide in a frame of frame times devicePixelRatio pixels (the ratio
    // set on the image); a uid that names no slide gives an empty, transparent frame.
    QImage thumbnail(const SlideMap &slides, const std::string &uid,
                     const SlideSizeModel &slideSize, const QSize &frame, qreal devicePixelRatio);
    // True when thumbnail() would hand back the kept picture without rendering.
    bool isCurrent(const SlideMap &slides, const std::string &uid, const SlideSizeModel &slideSize,
                   const QSize &frame, qreal devicePixelRatio) const;

    // Forgets the slides not named.
    void retainOnly(const std::unordered_set<std::string> &uids);
    // Forgets everything (the pictures or fonts of the show changed).
    void clear();

    // Miniatures rendered so far.
    std::uint64_t renderCount() const { return m_renders; }

private:
    struct Look
    {
        ElementMap elements;
        SlideBackground background;
        SlideSizeModel slideSize;
        QSize pixels;
        bool found = false;

        bool sameAs(const Look &other) const;
    };
    struct Entry
    {
        Look look;
        QImage image;
    };

    static Look lookOf(const SlideMap &slides, const std::string &uid,
                       const SlideSizeModel &slideSize, const QSize &pixels);

    const SlideImageSource *m_images;
    RenderTheme m_theme;
    RenderCaches m_caches;
    std::unordered_map<std::string, Entry> m_entries;
    std::uint64_t m_renders = 0;
};

} // namespace tavrel
