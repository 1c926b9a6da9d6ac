#include "app/screens/editor/slide_list/slide_list.h"

#include "app/controls/guarded_call.h"
#include "app/screens/editor/slide_list/slide_thumbnail.h"
#include "app/theme/theme.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tavrel {

namespace {

constexpr int kDropIndicatorHeight = 2;
// Pointer this close to the top or bottom of the view while dragging scrolls the list.
constexpr int kAutoScrollMargin = 24;
constexpr int kAutoScrollStep = 12;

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

    m_dropIndicator = new QWidget(m_column);
    m_dropIndicator->setObjectName(QStringLiteral("editor.slideList.dropIndicator"));
    m_dropIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dropIndicator->setAutoFillBackground(true);
    QPalette indicator = m_dropIndicator->palette();
    indicator.setColor(QPalette::Window, theme::colors().primary);
    m_dropIndicator->setPalette(indicator);
    m_dropIndicator->hide();
}

SlideList::~SlideList() = default;

SlideSizeModel SlideList::slideSize() const
{
    SlideSizeModel size;
    size.width = m_params.slideWidth;
    size.height = m_params.slideHeight;
    return size;
}

void SlideList::apply(SlideListParams params)
{
    m_params = std::move(params);
    if (width() != m_params.listWidth)
        setFixedWidth(m_params.listWidth);

    // Index order; slides of equal index keep the map's order.
    std::vector<const SlideModel *> ordered;
    ordered.reserve(m_params.slides.size());
    for (const auto &entry : m_params.slides)
        ordered.push_back(entry.value.get());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const SlideModel *a, const SlideModel *b) { return a->index < b->index; });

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
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const SlideModel &slide = *ordered[i];
        SlideThumbnail *thumbnail = m_rows[i].thumbnail;
        thumbnail->setName(QString::fromStdString(slide.name));
        thumbnail->setIndex(slide.index);
        thumbnail->setHoldTime(slide.holdTime);
        thumbnail->setSelected(!m_params.selectedSlideId.empty() &&
                               slide.uid == m_params.selectedSlideId);
        if (!created[i] && !m_cache.isCurrent(m_params.slides, slide.uid, size, frame,
                                              thumbnail->devicePixelRatioF()))
            thumbnail->refreshMiniature();
        if (created[i])
            thumbnail->show();
    }
    m_column->placeRows();
    // The dragged slide was removed meanwhile: the drag ends without a move.
    if (m_dragged && std::none_of(m_rows.begin(), m_rows.end(), [&](const Row &row) {
            return row.thumbnail == m_dragged.data();
        })) {
        m_dropIndicator->hide();
        m_dragged.clear();
    }
}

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
            beginDrag(self.data());
    };
    thumbnail->onDragMoved = [this, self](QPoint at) {
        if (self && isDragging())
            moveDrag(self->mapTo(m_column, at));
    };
    thumbnail->onDragDropped = [this, self](QPoint at) {
        if (self && isDragging()) {
            moveDrag(self->mapTo(m_column, at));
            endDrag();
        }
    };
    return thumbnail;
}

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

void SlideList::beginDrag(SlideThumbnail *thumbnail)
{
    m_dragged = thumbnail;
    m_dropGap = gapAt(thumbnail->geometry().center().y());
}

void SlideList::moveDrag(const QPoint &columnPos)
{
    const QPoint inView = m_column->mapTo(viewport(), columnPos);
    QScrollBar *bar = verticalScrollBar();
    if (inView.y() < kAutoScrollMargin)
        bar->setValue(bar->value() - kAutoScrollStep);
    else if (inView.y() > viewport()->height() - kAutoScrollMargin)
        bar->setValue(bar->value() + kAutoScrollStep);

    m_dropGap = gapAt(columnPos.y());
    const int y = m_dropGap < m_rows.size()
                      ? m_rows[m_dropGap].thumbnail->y()
                      : (m_rows.empty() ? 0 : m_rows.back().thumbnail->geometry().bottom() + 1);
    m_dropIndicator->setGeometry(0, std::max(0, y - kDropIndicatorHeight / 2), m_column->width(),
                                 kDropIndicatorHeight);
    m_dropIndicator->show();
    m_dropIndicator->raise();
}

void SlideList::endDrag()
{
    m_dropIndicator->hide();
    SlideThumbnail *dragged = m_dragged.data();
    m_dragged.clear();
    if (!dragged)
        return;
    std::size_t oldIndex = m_rows.size();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].thumbnail == dragged)
            oldIndex = i;
    }
    // Dropped where it was (just above or just below itself): no move.
    if (oldIndex == m_rows.size() || m_dropGap == oldIndex || m_dropGap == oldIndex + 1)
        return;
    const auto reorder = m_params.onSlidesReordered;
    if (reorder) {
        const auto from = std::int64_t(oldIndex);
        const auto to = std::int64_t(m_dropGap);
        controls::callGuarded("slide list reorder", [&] { reorder(from, to); });
    }
}

std::size_t SlideList::gapAt(int y) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (y < m_rows[i].thumbnail->geometry().center().y())
            return i;
    }
    return m_rows.size();
}

} // namespace tavrel
