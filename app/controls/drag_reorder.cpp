/*
 * Tracks one dragged row from begin through move to drop and reports the resulting index pair. The
 * rows are asked for through callbacks at each step and never cached, so the list may change
 * during a drag. The state between calls is the dragged row, held weakly, and the gap last
 * computed. A gap is the index of the row below it, or the row count at the end.
 */
#include "app/controls/drag_reorder.h"

#include "app/controls/guarded_call.h"
#include "core/theme/theme.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace tavrel {

namespace {

constexpr int kDropIndicatorHeight = 2;
// Pointer this close to the top or bottom of the view while dragging scrolls the list.
constexpr int kAutoScrollMargin = 24;
constexpr int kAutoScrollStep = 12;

} // namespace

DragReorder::DragReorder(QScrollArea &area, QWidget &column, const QString &indicatorName,
                         std::string what, std::function<std::size_t()> rowCount,
                         std::function<QWidget *(std::size_t)> rowAt, Reorder reorder)
    : m_area(area), m_column(column), m_what(std::move(what)), m_rowCount(std::move(rowCount)),
      m_rowAt(std::move(rowAt)), m_reorder(std::move(reorder))
{
    // The column owns the indicator, which is placed by hand in the column's coordinates and lets
    // mouse events through to the rows.
    m_indicator = new QWidget(&m_column);
    m_indicator->setObjectName(indicatorName);
    m_indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_indicator->setAutoFillBackground(true);
    QPalette palette = m_indicator->palette();
    palette.setColor(QPalette::Window, theme::colors().primary);
    m_indicator->setPalette(palette);
    m_indicator->hide();
}

void DragReorder::begin(QWidget *row)
{
    m_dragged = row;
    // A row's own centre is not above itself, so row 2 starts with gap 3, which drop treats as no
    // move.
    m_dropGap = gapAt(row->geometry().center().y());
}

void DragReorder::move(const QPoint &columnPos)
{
    QWidget *view = m_area.viewport();
    const QPoint inView = m_column.mapTo(view, columnPos);
    QScrollBar *bar = m_area.verticalScrollBar();
    // Each call scrolls by one step at most, and the scroll bar clamps the value at its ends.
    if (inView.y() < kAutoScrollMargin)
        bar->setValue(bar->value() - kAutoScrollStep);
    else if (inView.y() > view->height() - kAutoScrollMargin)
        bar->setValue(bar->value() + kAutoScrollStep);

    m_dropGap = gapAt(columnPos.y());
    const std::size_t count = m_rowCount();
    // QRect's bottom is the last row of pixels inside, hence the + 1: a last row at y 40 with
    // height 20 ends at 59 and gives 60. The bar is centred on that edge, and for gap 0 the clamp
    // stops it from starting at -1.
    const int y = m_dropGap < count
                      ? m_rowAt(m_dropGap)->y()
                      : (count == 0 ? 0 : m_rowAt(count - 1)->geometry().bottom() + 1);
    m_indicator->setGeometry(0, std::max(0, y - kDropIndicatorHeight / 2), m_column.width(),
                             kDropIndicatorHeight);
    m_indicator->show();
    m_indicator->raise();
}

void DragReorder::drop()
{
    m_indicator->hide();
    QWidget *dragged = m_dragged.data();
    // Cleared before the callback runs, so isDragging is already false if the reorder rebuilds the
    // rows.
    m_dragged.clear();
    if (!dragged)
        return;
    const std::size_t count = m_rowCount();
    const std::size_t oldIndex = indexOf(dragged);
    // Dropped where it was (just above or just below itself): no move.
    if (oldIndex == count || m_dropGap == oldIndex || m_dropGap == oldIndex + 1)
        return;
    const auto from = std::int64_t(oldIndex);
    const auto to = std::int64_t(m_dropGap);
    controls::callGuarded(m_what, [&] { m_reorder(from, to); });
}

void DragReorder::endIfRowRemoved()
{
    if (m_dragged && indexOf(m_dragged.data()) == m_rowCount()) {
        m_indicator->hide();
        m_dragged.clear();
    }
}

// The first row whose centre lies below y wins, so rows must come in order from the top. With
// centres at 10 and 31, y 9 gives gap 0, y 10 gives 1 and y 31 gives 2.
std::size_t DragReorder::gapAt(int y) const
{
    const std::size_t count = m_rowCount();
    for (std::size_t i = 0; i < count; ++i) {
        if (y < m_rowAt(i)->geometry().center().y())
            return i;
    }
    return count;
}

// Returns the row count when the row is not found, which callers test for.
std::size_t DragReorder::indexOf(const QWidget *row) const
{
    const std::size_t count = m_rowCount();
    for (std::size_t i = 0; i < count; ++i) {
        if (m_rowAt(i) == row)
            return i;
    }
    return count;
}

} // namespace tavrel
