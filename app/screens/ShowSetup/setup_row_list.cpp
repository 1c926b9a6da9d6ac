#include "app/screens/ShowSetup/setup_row_list.h"

#include "app/controls/guarded_call.h"
#include "app/screens/ShowSetup/hover_action_list_tile.h"
#include "app/theme/icons.h"
#include "app/theme/theme.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>

#include <unordered_map>
#include <unordered_set>

namespace tavrel {

namespace {

constexpr int kDragHandleSize = 18;
constexpr int kDropIndicatorHeight = 2;
// Pointer this close to the top or bottom of the view while dragging scrolls the list.
constexpr int kAutoScrollMargin = 24;
constexpr int kAutoScrollStep = 12;

} // namespace

// Places the rows one under the other at their own heights; the scroll area sizes it.
class SetupRowList::Column final : public QWidget
{
public:
    explicit Column(SetupRowList &list) : m_list(list) {}

    void placeRows()
    {
        int y = 0;
        const int width = this->width();
        for (const Row &row : m_list.m_rows) {
            const QRect geometry(0, y, width, row.tile->height());
            if (row.tile->geometry() != geometry)
                row.tile->setGeometry(geometry);
            y += geometry.height();
        }
        if (minimumHeight() != y)
            setMinimumHeight(y);
    }

protected:
    bool event(QEvent *event) override
    {
        // A row changed its height.
        if (event->type() == QEvent::LayoutRequest)
            placeRows();
        return QWidget::event(event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        placeRows();
    }

private:
    SetupRowList &m_list;
};

class DragHandle final : public QLabel
{
public:
    DragHandle(SetupRowList &list, HoverActionListTile &row, QWidget *parent)
        : QLabel(parent), m_list(&list), m_row(&row)
    {
        setPixmap(iconPixmap(icons::dragHandle, theme::colors().onSurface, kDragHandleSize));
        setFixedSize(40, 40);
        setAlignment(Qt::AlignCenter);
        setCursor(Qt::SizeAllCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton && m_list && m_row)
            m_list->beginDrag(m_row);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        event->accept();
        if (m_list && m_list->isDragging())
            m_list->moveDrag(mapTo(m_list->m_column, event->position().toPoint()));
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton && m_list && m_list->isDragging()) {
            m_list->moveDrag(mapTo(m_list->m_column, event->position().toPoint()));
            m_list->endDrag();
        }
    }

private:
    QPointer<SetupRowList> m_list;
    QPointer<HoverActionListTile> m_row;
};

SetupRowList::SetupRowList(QString objectNamePrefix, QWidget *parent)
    : QScrollArea(parent), m_prefix(std::move(objectNamePrefix))
{
    setObjectName(m_prefix + QStringLiteral(".rows"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    m_column = new Column(*this);
    setWidget(m_column);

    m_dropIndicator = new QWidget(m_column);
    m_dropIndicator->setObjectName(m_prefix + QStringLiteral(".dropIndicator"));
    m_dropIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dropIndicator->setAutoFillBackground(true);
    QPalette palette = m_dropIndicator->palette();
    palette.setColor(QPalette::Window, theme::colors().primary);
    m_dropIndicator->setPalette(palette);
    m_dropIndicator->hide();
}

SetupRowList::~SetupRowList() = default;

void SetupRowList::setRows(const std::vector<std::string> &keys, const UpdateRow &update)
{
    std::unordered_map<std::string, HoverActionListTile *> kept;
    kept.reserve(m_rows.size());
    for (const Row &row : m_rows)
        kept.emplace(row.key, row.tile);

    std::vector<Row> rows;
    rows.reserve(keys.size());
    std::vector<bool> created(keys.size(), false);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto found = kept.find(keys[i]);
        if (found != kept.end() && found->second) {
            rows.push_back({keys[i], found->second});
            found->second = nullptr;
            continue;
        }
        auto *tile = new HoverActionListTile(m_column);
        tile->setObjectName(m_prefix + QStringLiteral(".row.") + QString::fromStdString(keys[i]));
        rows.push_back({keys[i], tile});
        created[i] = true;
    }

    std::unordered_set<HoverActionListTile *> reused;
    for (const Row &row : rows)
        reused.insert(row.tile);
    for (const Row &row : m_rows) {
        if (!reused.contains(row.tile)) {
            row.tile->hide();
            // Not at once: a button of the row may have started this apply.
            row.tile->deleteLater();
        }
    }
    m_rows = std::move(rows);

    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        update(*m_rows[i].tile, i, created[i]);
        if (created[i])
            m_rows[i].tile->show();
    }
    m_column->placeRows();
    if (m_dragged && !reused.contains(m_dragged.data()))
        endDrag();
}

HoverActionListTile *SetupRowList::rowAt(std::size_t index) const
{
    return index < m_rows.size() ? m_rows[index].tile : nullptr;
}

QWidget *SetupRowList::makeDragHandle(HoverActionListTile &row, const QString &objectName)
{
    auto *handle = new DragHandle(*this, row, &row);
    handle->setObjectName(objectName);
    return handle;
}

void SetupRowList::beginDrag(HoverActionListTile *row)
{
    m_dragged = row;
    m_dropGap = gapAt(row->geometry().center().y());
}

void SetupRowList::moveDrag(const QPoint &columnPos)
{
    const QPoint inView = m_column->mapTo(viewport(), columnPos);
    QScrollBar *bar = verticalScrollBar();
    if (inView.y() < kAutoScrollMargin)
        bar->setValue(bar->value() - kAutoScrollStep);
    else if (inView.y() > viewport()->height() - kAutoScrollMargin)
        bar->setValue(bar->value() + kAutoScrollStep);

    m_dropGap = gapAt(columnPos.y());
    const int y = m_dropGap < m_rows.size()
                      ? m_rows[m_dropGap].tile->y()
                      : (m_rows.empty() ? 0 : m_rows.back().tile->geometry().bottom() + 1);
    m_dropIndicator->setGeometry(0, std::max(0, y - kDropIndicatorHeight / 2), m_column->width(),
                                 kDropIndicatorHeight);
    m_dropIndicator->show();
    m_dropIndicator->raise();
}

void SetupRowList::endDrag()
{
    m_dropIndicator->hide();
    HoverActionListTile *dragged = m_dragged.data();
    m_dragged.clear();
    if (!dragged)
        return;
    std::size_t oldIndex = m_rows.size();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].tile == dragged)
            oldIndex = i;
    }
    // Dropped where it was (just above or just below itself): no move.
    if (oldIndex == m_rows.size() || m_dropGap == oldIndex || m_dropGap == oldIndex + 1)
        return;
    const auto reorder = onReorder;
    if (reorder) {
        const auto from = std::int64_t(oldIndex);
        const auto to = std::int64_t(m_dropGap);
        controls::callGuarded("setup list reorder", [&] { reorder(from, to); });
    }
}

std::size_t SetupRowList::gapAt(int y) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (y < m_rows[i].tile->geometry().center().y())
            return i;
    }
    return m_rows.size();
}

} // namespace tavrel
