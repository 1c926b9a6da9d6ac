#pragma once

#include <QScrollArea>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrel {

class DragReorder;
class HoverActionListTile;

// The scrolling list of a setup page (object name prefix + ".rows"), one HoverActionListTile per
// key, rows named prefix + ".row." + key. A row whose key stays keeps its widget, so its hover
// state survives an apply; rows are placed by the list itself, so changing one row does not lay
// out the others again. Rows are dragged to a new place by their drag handle.
class SetupRowList final : public QScrollArea
{
    Q_OBJECT

public:
    using UpdateRow =
        std::function<void(HoverActionListTile &row, std::size_t index, bool created)>;

    explicit SetupRowList(QString objectNamePrefix, QWidget *parent = nullptr);
    ~SetupRowList() override;

    // Keeps the rows whose key stays, creates, removes and re-orders the rest, then calls update
    // for every row (created: the row is new and blank).
    void setRows(const std::vector<std::string> &keys, const UpdateRow &update);

    std::size_t rowCount() const { return m_rows.size(); }
    HoverActionListTile *rowAt(std::size_t index) const;

    // The drag handle of a row: the drag-handle icon (18) under the move cursor; a press on it
    // starts dragging the row at once, a release drops it where the indicator shows.
    QWidget *makeDragHandle(HoverActionListTile &row, const QString &objectName);

    // A row dropped at a new place: the new index is counted before the row is taken out, so
    // the third row moved to the top is (2, 0) and the first moved below the third is (0, 3).
    std::function<void(std::int64_t oldIndex, std::int64_t newIndex)> onReorder;

    bool isDragging() const;

private:
    class Column;
    friend class DragHandle;

    struct Row
    {
        std::string key;
        HoverActionListTile *tile;
    };

    QString m_prefix;
    Column *m_column = nullptr;
    std::vector<Row> m_rows;
    std::unique_ptr<DragReorder> m_drag;
};

} // namespace tavrel
