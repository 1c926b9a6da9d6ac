/*
 * Shows a context menu as a card of fixed width, painted by hand in an overlay over the window.
 * The menu works out its height from its items and places itself near the click when it is
 * constructed. Painting, hovering, tooltips and clicks share one calculation of the row
 * rectangles, so they agree on where each row is. A press and release on the same enabled entry
 * closes the overlay and then runs the entry's action.
 */
#include "core/controls/secondary_context_menu.h"

#include "core/controls/overlay.h"
#include "core/controls/scaled_font.h"

#include <QGraphicsDropShadowEffect>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

namespace tavrel {

namespace {

constexpr int kTextInset = 16;

// Null when the item is not an entry, which the callers take to mean a divider.
const ContextMenuItem *entryOf(const ContextMenuItemBase &item)
{
    return std::get_if<ContextMenuItem>(&item);
}

} // namespace

SecondaryContextMenu::SecondaryContextMenu(std::vector<ContextMenuItemBase> items, QPointF position,
                                           QWidget *overlay)
    : QWidget(overlay), m_items(std::move(items)), m_position(position)
{
    // Without tracking, moves are reported only while a button is held, and the hovered row would
    // not follow the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 90));
    setGraphicsEffect(shadow);
    place();
}

// Has to add the same heights as itemRect, or the last rows would be cut off or followed by an
// empty band.
int SecondaryContextMenu::calculateHeight(const std::vector<ContextMenuItemBase> &items)
{
    int height = 0;
    for (const ContextMenuItemBase &item : items)
        height += entryOf(item) ? kItemHeight : kDividerHeight;
    return height;
}

QPoint SecondaryContextMenu::placement(const QSize &window, const QPointF &click, int height)
{
    return placement(window, click, QSize(kWidth, height));
}

// Each axis is decided alone: after the click if the card fits there, else before it, else at 0.
// In a window of 800 by 600, a card of 200 by 150 clicked at 700, 500 goes to 500, 350.
QPoint SecondaryContextMenu::placement(const QSize &window, const QPointF &click, const QSize &card)
{
    const int height = card.height();
    const int width = card.width();
    const double x = click.x();
    const double y = click.y();
    double top = 0.0;
    if (window.height() - y >= height)
        top = y;
    else if (y - height > 0.0)
        top = y - height;
    double left = 0.0;
    if (window.width() - x >= width)
        left = x;
    else if (x - width > 0.0)
        left = x - width;
    return QPointF(left, top).toPoint();
}

void SecondaryContextMenu::place()
{
    const int height = calculateHeight(m_items);
    // The parent is the overlay, so the click position has to be in the overlay's coordinates.
    const QSize window = parentWidget() ? parentWidget()->size() : QSize();
    setGeometry(QRect(placement(window, m_position, height), QSize(kWidth, height)));
}

// Adds up the heights of the rows above. An index outside the list gives an empty rectangle.
QRect SecondaryContextMenu::itemRect(int index) const
{
    int top = 0;
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        const int height = entryOf(m_items[i]) ? kItemHeight : kDividerHeight;
        if (i == index)
            return QRect(0, top, kWidth, height);
        top += height;
    }
    return {};
}

// Dividers count as no item. Disabled entries do return their index, so their tooltips work;
// callers that act on an entry test enabled themselves.
int SecondaryContextMenu::itemAt(const QPoint &point) const
{
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        if (itemRect(i).contains(point))
            return entryOf(m_items[i]) ? i : -1;
    }
    return -1;
}

void SecondaryContextMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const QFont small = scaledFont(font(), 0.86);
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        const QRect row = itemRect(i);
        const ContextMenuItem *entry = entryOf(m_items[i]);
        if (!entry) {
            painter.setPen(QPen(palette().color(QPalette::Mid), 1));
            const int y = row.center().y();
            painter.drawLine(row.left() + kDividerInset, y, row.right() - kDividerInset, y);
            continue;
        }
        if (entry->enabled && i == m_hovered)
            painter.fillRect(row, palette().color(QPalette::AlternateBase));
        // The active colours are named outright, so enabled entries do not change when the window
        // loses activation.
        const QColor text = entry->enabled ? palette().color(QPalette::Active, QPalette::Text)
                                           : palette().color(QPalette::Disabled, QPalette::Text);
        const QRect inner = row.adjusted(kTextInset, 0, -kTextInset, 0);
        painter.setPen(text);
        painter.setFont(font());
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, entry->text);
        if (entry->shortcutLabel) {
            painter.setFont(small);
            painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, *entry->shortcutLabel);
        }
    }
}

void SecondaryContextMenu::mousePressEvent(QMouseEvent *event)
{
    // Presses on the card never reach the barrier, so they never close the menu.
    event->accept();
    m_pressed = itemAt(event->position().toPoint());
}

void SecondaryContextMenu::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const int index = itemAt(event->position().toPoint());
    const int pressed = m_pressed;
    m_pressed = -1;
    // Letting go on another row, or off the card, cancels the click.
    if (index < 0 || index != pressed)
        return;
    const ContextMenuItem *entry = entryOf(m_items[static_cast<std::size_t>(index)]);
    if (!entry || !entry->enabled)
        return;
    // The action is copied before the overlay closes and runs last, with no member used after it,
    // so it may open another overlay.
    const std::function<void()> onTap = entry->onTap;
    if (OverlayBarrier *barrier = OverlayBarrier::of(this))
        barrier->closeOverlay();
    if (onTap)
        onTap();
}

void SecondaryContextMenu::mouseMoveEvent(QMouseEvent *event)
{
    const int index = itemAt(event->position().toPoint());
    if (index != m_hovered) {
        m_hovered = index;
        update();
    }
}

void SecondaryContextMenu::leaveEvent(QEvent *event)
{
    m_hovered = -1;
    update();
    QWidget::leaveEvent(event);
}

bool SecondaryContextMenu::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int index = itemAt(help->pos());
        const ContextMenuItem *entry =
            index >= 0 ? entryOf(m_items[static_cast<std::size_t>(index)]) : nullptr;
        // Tooltips belong to single entries. Passing the row's rectangle makes the tip vanish once
        // the pointer leaves that row, and rows without a text hide a tip still showing.
        if (entry && !entry->tooltip.isEmpty())
            QToolTip::showText(help->globalPos(), entry->tooltip, this, itemRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// The overlay owns the menu, so the returned pointer is good only until the overlay is deleted.
// The builder must run inside showOverlay, as it moves the items and sets the result by reference.
SecondaryContextMenu *showSecondaryContextMenu(std::vector<ContextMenuItemBase> items,
                                               QPointF windowPosition, QWidget *context)
{
    SecondaryContextMenu *menu = nullptr;
    showOverlay(
        [&](OverlayBarrier *barrier) {
            menu = new SecondaryContextMenu(std::move(items), windowPosition, barrier);
            return menu;
        },
        context);
    return menu;
}

} // namespace tavrel
