#pragma once

#include "core/controls/context_menu_items.h"

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QWidget>

#include <vector>

namespace tavrel {

// A floating menu card placed at the click and kept inside the window: 300 wide, 40 high per
// entry and 28 per divider. Built inside an overlay (showOverlay); a tap on an enabled entry
// closes the overlay and then runs the entry.
class SecondaryContextMenu final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr int kItemHeight = 40;
    static constexpr int kDividerHeight = 28;
    static constexpr int kDividerInset = 8;

    // position: the click in the coordinates of the overlay (the window).
    SecondaryContextMenu(std::vector<ContextMenuItemBase> items, QPointF position,
                         QWidget *overlay);

    static int calculateHeight(const std::vector<ContextMenuItemBase> &items);
    // The card's top-left corner for a click in a window of that size: below and right of the
    // click when it fits, else above or left of it, else pinned to the top or left edge.
    static QPoint placement(const QSize &window, const QPointF &click, int height);
    // The same rule for a card of any size, such as the canvas's property cards.
    static QPoint placement(const QSize &window, const QPointF &click, const QSize &card);

    // The entry under a point of the card, or -1 for a divider or none.
    int itemAt(const QPoint &point) const;
    QRect itemRect(int index) const;
    const std::vector<ContextMenuItemBase> &items() const { return m_items; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void place();

    std::vector<ContextMenuItemBase> m_items;
    QPointF m_position;
    int m_hovered = -1;
    int m_pressed = -1;
};

// Shows a SecondaryContextMenu of the entries at a position in the coordinates of context's
// window, as an overlay; returns at once with the menu.
SecondaryContextMenu *showSecondaryContextMenu(std::vector<ContextMenuItemBase> items,
                                               QPointF windowPosition, QWidget *context);

} // namespace tavrel
