#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class QScrollArea;

namespace tavrel {

// Dragging a row of a scroll area's column to a new place. The row's handle reports the pointer
// in the column's coordinates: near the top or bottom of the view the column scrolls, a thin bar
// in the primary colour shows the gap the row would land in, and a drop anywhere but beside the
// row itself reports the move. The rows are whatever rowAt gives for 0 .. rowCount() - 1, placed
// one under the other.
class DragReorder final
{
public:
    // oldIndex, newIndex: the new index counted before the row is taken out, so the third row
    // moved to the top is (2, 0) and the first moved below the third is (0, 3).
    using Reorder = std::function<void(std::int64_t oldIndex, std::int64_t newIndex)>;

    // The drop indicator is made in the column under indicatorName; what names the reorder in
    // the log should it throw.
    DragReorder(QScrollArea &area, QWidget &column, const QString &indicatorName, std::string what,
                std::function<std::size_t()> rowCount, std::function<QWidget *(std::size_t)> rowAt,
                Reorder reorder);

    void begin(QWidget *row);
    void move(const QPoint &columnPos);
    // Reports the move, if any, and ends the drag.
    void drop();
    // A drag whose row is no longer among the rows ends without a move.
    void endIfRowRemoved();
    bool isDragging() const { return !m_dragged.isNull(); }

private:
    // The gap a drop at y of the column lands in: 0 before the first row, rowCount() after the
    // last.
    std::size_t gapAt(int y) const;
    std::size_t indexOf(const QWidget *row) const;

    QScrollArea &m_area;
    QWidget &m_column;
    std::string m_what;
    std::function<std::size_t()> m_rowCount;
    std::function<QWidget *(std::size_t)> m_rowAt;
    Reorder m_reorder;
    QWidget *m_indicator = nullptr;
    QPointer<QWidget> m_dragged;
    std::size_t m_dropGap = 0;
};

} // namespace tavrel
