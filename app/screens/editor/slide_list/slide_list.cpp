/*
 * Keeps a scrolling column of slide thumbnails in step with the view model given to apply(), and
 * turns clicks and drags on them into that model's callbacks. apply() stores the model first, then
 * matches rows to slides by uid, prunes the miniature cache, updates the thumbnails and lays them
 * out. Painting later pulls a miniature through miniatureOf(), which reads the same stored model,
 * so apply() itself renders nothing. A drag runs from a thumbnail's callbacks into DragReorder,
 * which reports the move through a callback set in the constructor.
 */
#include "app/screens/editor/slide_list/slide_list.h"

#include "app/controls/drag_reorder.h"
#include "app/screens/editor/slide_list/slide_thumbnail.h"
#include "core/theme/theme.h"

#include <QEvent>
#include <QPointer>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tavrel {

namespace {

RenderTheme miniatureTheme()
{
    RenderTheme look;
    // Around a slide narrower than the frame: the list's own colour.
    look.scaffoldBackgroundColor = theme::colors().background.rgba();
    return look;
}

} // namespace

// Places the thumbnails one under the other; the scroll area sizes it.
class SlideList::Column final : public QWidget
{
public:
    explicit Column(SlideList &list) : m_list(list) {}

    // A row's top is its position times the fixed height: at a height of 139 the third row starts
    // at 278 and three rows need 417. apply() calls this too, since a changed order alone causes
    // no resize.
    void placeRows()
    {
        const int height = SlideThumbnail::fixedHeight();
        const int width = this->width();
        int y = 0;
        for (const Row &row : m_list.m_rows) {
            const QRect geometry(0, y, width, height);
            if (row.thumbnail->geometry() != geometry)
                row.thumbnail->setGeometry(geometry);
            y += height;
        }
        // The scroll area fits the column to its viewport, so only this minimum makes a long deck
        // scroll. Setting it may resize the column and run placeRows() again; the comparisons here
        // and above let that settle.
        if (minimumHeight() != y)
            setMinimumHeight(y);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        placeRows();
    }

private:
    SlideList &m_list;
};

SlideList::SlideList(const SlideImageSource *images, QWidget *parent)
    : QScrollArea(parent), m_cache(images, miniatureTheme())
{
    setObjectName(QStringLiteral("editor.slideList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setFixedWidth(m_params.listWidth);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme::colors().background);
    setPalette(palette);

    m_column = new Column(*this);
    m_column->setObjectName(QStringLiteral("editor.slideList.column"));
    m_column->setAutoFillBackground(true);
    m_column->setPalette(palette);
    setWidget(m_column);

    m_drag = std::make_unique<DragReorder>(
        *this, *m_column, QStringLiteral("editor.slideList.dropIndicator"), "slide list reorder",
        [this] { return thumbnailCount(); },
        [this](std::size_t position) { return thumbnailAt(position); },
        [this](std::int64_t from, std::int64_t to) {
            // Copied, since the callback may bring an apply() that replaces m_params while it
            // still runs.
            const auto reorder = m_params.onSlidesReordered;
            if (reorder)
                reorder(from, to);
        });
}

// Defined here because the header only declares DragReorder, and unique_ptr needs the complete
// type to delete it.
SlideList::~SlideList() = default;

SlideSizeModel SlideList::slideSize() const
{
    SlideSizeModel size;
    size.width = m_params.slideWidth;
    size.height = m_params.slideHeight;
    return size;
}

void SlideList::apply(SlideListViewModel params)
{
    m_params = std::move(params);
    if (width() != m_params.listWidth)
        setFixedWidth(m_params.listWidth);

    // Index order; slides of equal index keep the map's order.
    std::vector<const SlideModel *> ordered;
    // These pointers lead to slides held by m_params.slides and must not be kept beyond this call.
    ordered.reserve(m_params.slides.size());
    for (const auto &entry : m_params.slides)
        ordered.push_back(entry.value.get());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const SlideModel *a, const SlideModel *b) { return a->index < b->index; });

    // Old thumbnails by uid. With rows A, B, C and new slides B, D, the loop below reuses B and
    // creates D; A and C stay in the map and are removed.
    std::unordered_map<std::string, SlideThumbnail *> kept;
    kept.reserve(m_rows.size());
    for (const Row &row : m_rows)
        kept.emplace(row.uid, row.thumbnail);

    std::vector<Row> rows;
    rows.reserve(ordered.size());
    std::vector<bool> created(ordered.size(), false);
    std::unordered_set<std::string> uids;
    uids.reserve(ordered.size());
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const std::string &uid = ordered[i]->uid;
        uids.insert(uid);
        const auto found = kept.find(uid);
        if (found != kept.end() && found->second) {
            rows.push_back({uid, found->second});
            // Null marks the thumbnail as taken: the removal loop skips it and no second row can
            // share it.
            found->second = nullptr;
            continue;
        }
        rows.push_back({uid, makeThumbnail(uid)});
        created[i] = true;
    }
    for (const auto &[uid, thumbnail] : kept) {
        if (thumbnail) {
            thumbnail->hide();
            // Not at once: its own click may have brought this apply.
            thumbnail->deleteLater();
        }
    }
    m_rows = std::move(rows);
    m_cache.retainOnly(uids);

    const SlideSizeModel size = slideSize();
    const QSize frame(SlideThumbnail::kFrameWidth, SlideThumbnail::kFrameHeight);
    // The loop above pushed one row per slide, so m_rows[i], ordered[i] and created[i] speak of
    // the same slide.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const SlideModel &slide = *ordered[i];
        SlideThumbnail *thumbnail = m_rows[i].thumbnail;
        thumbnail->setName(QString::fromStdString(slide.name));
        thumbnail->setIndex(slide.index);
        thumbnail->setHoldTime(slide.holdTime);
        thumbnail->setSelected(!m_params.selectedSlideId.empty() &&
                               slide.uid == m_params.selectedSlideId);
        // The check renders nothing, and a stale picture only gets a repaint request, so a
        // thumbnail out of view costs no rendering. A new one needs no request: showing it paints
        // it whole.
        if (!created[i] && !m_cache.isCurrent(m_params.slides, slide.uid, size, frame,
                                              thumbnail->devicePixelRatioF()))
            thumbnail->refreshMiniature();
        // Qt does not show a child by itself when its parent is already visible.
        if (created[i])
            thumbnail->show();
    }
    m_column->placeRows();
    // The dragged slide was removed meanwhile: the drag ends without a move.
    m_drag->endIfRowRemoved();
}

// The callbacks hold their own copy of the uid, as the slide it came from may go with the next
// model. They read m_params when called, so a thumbnail kept across applies needs no new
// callbacks.
SlideThumbnail *SlideList::makeThumbnail(const std::string &uid)
{
    auto *thumbnail = new SlideThumbnail(m_column);
    thumbnail->setObjectName(QStringLiteral("editor.slideList.slide.") +
                             QString::fromStdString(uid));
    thumbnail->setMiniature(
        [this, uid](qreal devicePixelRatio) { return miniatureOf(uid, devicePixelRatio); });
    thumbnail->onTap = [this, uid] {
        const auto onSelected = m_params.onSlideSelected;
        if (onSelected)
            onSelected(uid);
    };
    QPointer<SlideThumbnail> self(thumbnail);
    thumbnail->onDragStarted = [this, self] {
        if (self)
            m_drag->begin(self.data());
    };
    thumbnail->onDragMoved = [this, self](QPoint at) {
        if (self && isDragging())
            m_drag->move(self->mapTo(m_column, at));
    };
    thumbnail->onDragDropped = [this, self](QPoint at) {
        if (self && isDragging()) {
            // The release point may lie beyond the last move, so the drag is brought there before
            // it is dropped. mapTo() needs m_column to be an ancestor of the thumbnail, which
            // makeThumbnail() sees to.
            m_drag->move(self->mapTo(m_column, at));
            m_drag->drop();
        }
    };
    return thumbnail;
}

// Runs inside a thumbnail's paintEvent(). Its size and frame must be those apply() passes to
// isCurrent(), or the two would disagree on whether a picture is stale.
QImage SlideList::miniatureOf(const std::string &uid, qreal devicePixelRatio)
{
    return m_cache.thumbnail(m_params.slides, uid, slideSize(),
                             QSize(SlideThumbnail::kFrameWidth, SlideThumbnail::kFrameHeight),
                             devicePixelRatio);
}

SlideThumbnail *SlideList::thumbnailAt(std::size_t position) const
{
    return position < m_rows.size() ? m_rows[position].thumbnail : nullptr;
}

SlideThumbnail *SlideList::thumbnailOf(const std::string &slideId) const
{
    for (const Row &row : m_rows) {
        if (row.uid == slideId)
            return row.thumbnail;
    }
    return nullptr;
}

bool SlideList::isDragging() const
{
    return m_drag->isDragging();
}

} // namespace tavrel
