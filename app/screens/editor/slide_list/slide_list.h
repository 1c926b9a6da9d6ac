#pragma once

#include "app/screens/editor/slide_list/thumbnail_cache.h"
#include "core/slides/slide_model.h"

#include <QScrollArea>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrel {

class DragReorder;
class SlideImageSource;
class SlideThumbnail;

// What the slide list shows and whom it tells; the editor screen fills it from its view model.
struct SlideListViewModel
{
    SlideMap slides;
    int listWidth = 160;
    // The slide size after the show's orientation.
    std::int64_t slideWidth = 1920;
    std::int64_t slideHeight = 1080;
    // "" when none.
    std::string selectedSlideId;
    // A thumbnail was clicked.
    std::function<void(const std::string &slideId)> onSlideSelected;
    // A thumbnail was dropped at a new place: positions in the deck, the new one counted while
    // the slide is still in its old place (the first of three moved to the end is (0, 3)).
    std::function<void(std::int64_t oldIndex, std::int64_t newIndex)> onSlidesReordered;
};

// The column of slides at the left of the editor ("editor.slideList"): one SlideThumbnail per
// slide in index order ("editor.slideList.slide." + uid), on the background colour. A thumbnail
// is kept with its slide across applies, so its hover state survives; miniatures are rendered
// when a thumbnail is first painted and again only when the slide's look changed, so a long
// deck costs only the thumbnails in view. A thumbnail is dragged to a new place by its handle.
class SlideList final : public QScrollArea
{
    Q_OBJECT

public:
    // images: the open show's pictures; may be null (no pictures), must outlive the list.
    explicit SlideList(const SlideImageSource *images, QWidget *parent = nullptr);
    ~SlideList() override;

    void apply(SlideListViewModel params);

    std::size_t thumbnailCount() const { return m_rows.size(); }
    // In deck order; null past the end.
    SlideThumbnail *thumbnailAt(std::size_t position) const;
    SlideThumbnail *thumbnailOf(const std::string &slideId) const;
    bool isDragging() const;

    const ThumbnailCache &thumbnails() const { return m_cache; }
    ThumbnailCache &thumbnails() { return m_cache; }

private:
    class Column;

    struct Row
    {
        std::string uid;
        SlideThumbnail *thumbnail;
    };

    SlideThumbnail *makeThumbnail(const std::string &uid);
    QImage miniatureOf(const std::string &uid, qreal devicePixelRatio);
    SlideSizeModel slideSize() const;

    SlideListViewModel m_params;
    ThumbnailCache m_cache;
    Column *m_column = nullptr;
    std::vector<Row> m_rows;
    std::unique_ptr<DragReorder> m_drag;
};

} // namespace tavrel
