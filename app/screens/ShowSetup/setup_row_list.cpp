/*
 * Keeps a vertical stack of row tiles matched to a list of keys, and lets the user drag a row to
 * another place. setRows() reuses, creates and retires tiles, has the caller fill them, and then
 * the column stacks them by height. The drag handle feeds its mouse events to the DragReorder,
 * which looks up rows through callbacks. A drop only calls onReorder: the rows change their order
 * when setRows() is next given the keys in a new order.
 */
#include "app/screens/ShowSetup/setup_row_list.h"

#include "app/controls/drag_reorder.h"
#include "app/screens/ShowSetup/hover_action_list_tile.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

#include <unordered_map>
#include <unordered_set>

namespace tavrel {

namespace {

constexpr int kDragHandleSize = 18;

} // namespace

// Places the rows one under the other at their own heights; the scroll area sizes it.
class SetupRowList::Column final : public QWidget
{
public:
    explicit Column(SetupRowList &list) : m_list(list) {}

    void placeRows()
    {
        // Rows of 40, 56 and 40 px land at y = 0, 40 and 96, and the column's minimum height
        // becomes 136.
        int y = 0;
        const int width = this->width();
        for (const Row &row : m_list.m_rows) {
            const QRect geometry(0, y, width, row.tile->height());
            if (row.tile->geometry() != geometry)
                row.tile->setGeometry(geometry);
            y += geometry.height();
        }
        // The scroll area resizes the column to its viewport but not below this minimum, which is
        // what makes a long list scroll.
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
        // An accepted press stops here instead of going on to the row, which handles presses
        // itself.
        event->accept();
        if (event->button() == Qt::LeftButton && m_list && m_row)
            m_list->m_drag->begin(m_row);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        event->accept();
        if (m_list && m_list->isDragging())
            m_list->m_drag->move(mapTo(m_list->m_column, event->position().toPoint()));
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton && m_list && m_list->isDragging()) {
            // Moves to the release point first, so the drop does not rest on the last move event.
            m_list->m_drag->move(mapTo(m_list->m_column, event->position().toPoint()));
            m_list->m_drag->drop();
        }
    }

private:
    // Both pointers turn null when their target is destroyed, and the handlers check them before
    // use.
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

    // The drag asks for rows through callbacks, since setRows() replaces m_rows.
    m_drag = std::make_unique<DragReorder>(
        *this, *m_column, m_prefix + QStringLiteral(".dropIndicator"), "setup list reorder",
        [this] { return rowCount(); }, [this](std::size_t index) { return rowAt(index); },
        [this](std::int64_t from, std::int64_t to) {
            // A copy, so a handler that assigns onReorder anew does not destroy the function it
            // runs in.
            const auto reorder = onReorder;
            if (reorder)
                reorder(from, to);
        });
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
            // Null marks the tile as taken, so a repeated key cannot get it twice: with one old
            // row "a", the keys a, a reuse it for the first and create a tile for the second.
            found->second = nullptr;
            continue;
        }
        auto *tile = new HoverActionListTile(m_column);
        tile->setObjectName(m_prefix + QStringLiteral(".row.") + QString::fromStdString(keys[i]));
        rows.push_back({keys[i], tile});
        created[i] = true;
    }

    // Compared by tile and not by key, because keys may repeat.
    std::unordered_set<HoverActionListTile *> reused;
    for (const Row &row : rows)
        reused.insert(row.tile);
    for (const Row &row : m_rows) {
        if (!reused.contains(row.tile)) {
            // Hidden right away, as the deletion waits for the event loop.
            row.tile->hide();
            // Not at once: a button of the row may have started this apply.
            row.tile->deleteLater();
        }
    }
    m_rows = std::move(rows);

    // m_rows is already the new list here, so update may call rowAt(). A new tile is shown only
    // once it is filled.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        update(*m_rows[i].tile, i, created[i]);
        if (created[i])
            m_rows[i].tile->show();
    }
    // Placed after the updates, which may change row heights.
    m_column->placeRows();
    m_drag->endIfRowRemoved();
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

bool SetupRowList::isDragging() const
{
    return m_drag->isDragging();
}

} // namespace tavrel
