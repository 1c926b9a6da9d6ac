/*
 * Turns mouse input on an open container into clicks, menus and reorder drags, and paints the
 * container with its item frames. Painting and hit testing both start from drawnView, so the
 * pointer meets the items where they are drawn. A primary press arms a timer, the timer starts the
 * drag in m_state, moves shift the placeholder, and the release translates the result into stored
 * indexes for the host. Callbacks may replace the callbacks or delete the editor, so handlers call
 * a copy and touch members afterwards only behind a guarded pointer.
 */
#include "core/layout-canvas/container_editor.h"

#include "core/controls/secondary_context_menu.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <chrono>
#include <cmath>

namespace tavrel {

// Whatever reason the watcher gives for a cut-off is ignored, because each one ends the press or
// drag in the same way.
ContainerEditor::ContainerEditor(Clock &clock, QWidget *parent)
    : QWidget(parent), m_caches(std::make_unique<RenderCaches>()), m_clock(clock),
      m_cutOff(this, [this](GestureCutOff) { cutOff(); })
{
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
}

ContainerEditor::~ContainerEditor() = default;

// A held press survives a new view as well: startDrag looks its id up again in the view that is
// current when the timer fires.
void ContainerEditor::setContainer(const ContainerElementModel &model, ContainerElement view)
{
    m_model = model;
    m_view = std::move(view);
    update();
}

// No layout is cached, so a repaint is enough: itemPlaces works out the rectangles afresh from the
// scale at each call.
void ContainerEditor::setRenderScale(double renderScale)
{
    m_renderScale = renderScale;
    update();
}

void ContainerEditor::setCallbacks(ContainerItemCallbacks callbacks)
{
    m_callbacks = std::move(callbacks);
}

void ContainerEditor::setPaintContext(const PaintContext &context)
{
    m_paintContext = context;
    update();
}

void ContainerEditor::setSecondaryColor(const QColor &color)
{
    m_secondary = color;
    update();
}

// Only the item list is replaced during a drag; the container's other properties still come from
// the latest m_view.
ContainerElement ContainerEditor::drawnView() const
{
    ContainerElement drawn = m_view;
    if (m_state.isDragging()) {
        // The dragged item is hidden and takes no room; the placeholder stands at its size.
        drawn.items.clear();
        for (const ContainerItem &item : m_state.dragItems()) {
            if (!(item.id == m_state.draggedId()))
                drawn.items.push_back(item);
        }
    }
    return drawn;
}

std::vector<ContainerEditor::ItemPlace> ContainerEditor::itemPlaces() const
{
    std::vector<ItemPlace> places;
    const double scale = m_renderScale;
    // The widget size is divided by the scale below, so zero, negative or non-finite scales give
    // no places at all.
    if (!std::isfinite(scale) || scale <= 0.0)
        return places;
    const ContainerElement drawn = drawnView();
    ContainerLayout layout;
    try {
        // Layout runs in unscaled units and its result is scaled back to pixels. At scale 2 a
        // widget 400 pixels wide is laid out as 200 units, and an item at x 30 ends up at pixel
        // 60.
        layout = layoutContainer(drawn, QSizeF(width() / scale, height() / scale));
    } catch (const std::invalid_argument &) {
        // A view that cannot be laid out has no places, so a press on it counts as a press on the
        // background.
        return places;
    }
    places.reserve(layout.placed.size());
    for (const PlacedContainerItem &placed : layout.placed) {
        const QRectF &r = placed.rect;
        // placed.item indexes the list that was laid out, so it must be looked up in drawn; during
        // a drag the same index in m_view may be another item.
        places.push_back(
            ItemPlace{drawn.items[placed.item],
                      QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale)});
    }
    return places;
}

void ContainerEditor::paintEvent(QPaintEvent *)
{
    const double scale = m_renderScale;
    if (!std::isfinite(scale) || scale <= 0.0)
        return;
    QPainter painter(this);
    // Work on a copy, so that the editor's own caches are lent for this paint only and never
    // stored in the host's context.
    PaintContext context = m_paintContext;
    context.renderScale.renderScale = scale;
    if (!context.caches)
        context.caches = m_caches.get();
    const ContainerElement drawn = drawnView();
    try {
        paintElementView(painter, ElementView(drawn), QSizeF(width() / scale, height() / scale),
                         context);
    } catch (const std::invalid_argument &) {
        return;
    }
    if (!m_view.isEditingContainer)
        return;

    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const ItemPlace &place : itemPlaces()) {
        // Half a pixel inwards centres the one-pixel pen on the item's own outermost pixels: an
        // item from 10 to 50 gets lines at 10.5 and 49.5, where an unadjusted right line would
        // fall outside it.
        const QRectF box = place.rect.adjusted(0.5, 0.5, -0.5, -0.5);
        if (place.item.selected)
            painter.fillRect(place.rect, QColor(158, 158, 158, 64));
        painter.setPen(QPen(place.item.selected ? m_secondary : QColor(158, 158, 158, 50), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
    }

    if (m_state.isDragging()) {
        for (const ContainerItem &item : m_state.dragItems()) {
            if (!(item.id == m_state.draggedId()) || !item.child)
                continue;
            // The dragged item follows the pointer at half opacity.
            const QSizeF size(item.size.width() * scale, item.size.height() * scale);
            painter.save();
            painter.setOpacity(0.5);
            painter.translate(m_pointer - QPointF(size.width() / 2.0, size.height() / 2.0));
            // The element takes its scale from the context, so it gets its unscaled size while the
            // translation above is in widget pixels. Drawn last, it lies over the items and their
            // frames.
            paintElementView(painter, *item.child, item.size, context);
            painter.restore();
        }
    }
}

void ContainerEditor::mousePressEvent(QMouseEvent *event)
{
    press(event);
}

void ContainerEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The window system sends the second press of a quick pair as a double click.
    press(event);
}

// Reports a press and, for a primary one, arms the long press. Presses during a drag are accepted
// but otherwise ignored, so another button cannot restart it.
void ContainerEditor::press(QMouseEvent *event)
{
    event->accept();
    if (!m_view.isEditingContainer || m_state.isDragging())
        return;
    const QPointF position = event->position();
    m_pointer = position;
    const QPointF windowPosition = mapTo(window(), position.toPoint());
    // buttons() holds everything that is down, so with both buttons pressed neither flag is set:
    // the item still reports a click, but there is no menu, double click or drag.
    const bool secondaryAlone = event->buttons() == Qt::RightButton;
    const bool primaryAlone = event->buttons() == Qt::LeftButton;

    std::optional<ContainerItem> hit;
    for (const ItemPlace &place : itemPlaces()) {
        // The loop runs on after a match, so where rectangles overlap the item later in the drawn
        // list wins.
        if (place.rect.contains(position))
            hit = place.item;
    }
    if (!hit) {
        if (secondaryAlone)
            showBackgroundMenu(windowPosition);
        return;
    }
    if (hit->isOpen || hit->id == ContainerEditingState::shadowId())
        return;

    const ElementRef id = hit->id;
    QPointer<ContainerEditor> self(this);
    if (secondaryAlone) {
        showItemMenu(id, windowPosition);
    } else if (primaryAlone) {
        // A double click replaces the click report of its second press and arms no drag; the first
        // press has already been reported as a click.
        if (m_state.primaryPress(id, m_clock.currentDateTime().toMSecsSinceEpoch())) {
            if (const auto callback = m_callbacks.onContainerItemDoubleClick)
                callback(ContainerItemPress{position, event->globalPosition(), event->buttons(),
                                            event->modifiers()},
                         id);
            return;
        }
    }
    if (const auto callback = m_callbacks.onItemClick)
        callback(id);
    // The click callback may have deleted the editor, so members may be used again only after this
    // check.
    if (!self)
        return;
    if (primaryAlone) {
        // Held only after the click report, which may have brought a new view; startDrag uses
        // nothing but the id of this copy.
        m_held = hit;
        m_pressPosition = position;
        m_longPress = m_clock.startTimer(std::chrono::milliseconds(kLongPressMs),
                                         TimerMode::singleShot, [this] {
                                             m_longPress.reset();
                                             startDrag();
                                         });
        watchApplication(true);
    }
}

// Runs when the long press is reached. If the item has meanwhile left the view or been opened, no
// drag starts and the watch ends; otherwise the watch goes on until the release or a cut-off.
void ContainerEditor::startDrag()
{
    if (!m_held)
        return;
    const ElementRef id = m_held->id;
    m_held.reset();
    for (std::size_t i = 0; i < m_view.items.size(); ++i) {
        if (m_view.items[i].id == id && !m_view.items[i].isOpen) {
            m_state.startDrag(m_view.items, static_cast<int>(i));
            // Forget the last hover, so that the first move over an item counts as entering it.
            m_hovered.reset();
            update();
            return;
        }
    }
    watchApplication(false);
}

void ContainerEditor::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF position = event->position();
    m_pointer = position;
    if (m_held && !m_state.isDragging()) {
        const QPointF d = position - m_pressPosition;
        // The straight distance counts: a move of (12, 12) is about 17 and keeps the press, while
        // (18, 1) is just over 18 and gives the drag up. The click has been reported by then and
        // stands.
        if (std::hypot(d.x(), d.y()) > kLongPressSlop) {
            m_longPress.reset();
            m_held.reset();
            watchApplication(false);
        }
        return;
    }
    if (!m_state.isDragging())
        return;
    std::optional<std::pair<ElementRef, HoverSide>> over;
    int overIndex = -1;
    for (const ItemPlace &place : itemPlaces()) {
        if (place.rect.contains(position)) {
            // The halves are left and right of the centre, whatever the vertical position. For an
            // item from 100 to 180, x 139 is the start and x 140 already the end.
            over = std::make_pair(place.item.id, position.x() < place.rect.center().x()
                                                     ? HoverSide::start
                                                     : HoverSide::end);
            overIndex = place.item.index;
        }
    }
    // Only entering another item or half is passed on, not each pixel moved within it. Leaving all
    // items clears m_hovered, so coming back to the same half counts as entering again.
    if (over && over != m_hovered)
        m_state.hover(over->second, over->first, overIndex, m_state.dragStartIndex());
    m_hovered = over;
    update();
}

void ContainerEditor::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // buttons() lists what is still down after this release, so a press or drag made with several
    // buttons ends only with the last of them.
    if (event->buttons() != Qt::NoButton)
        return;
    m_longPress.reset();
    m_held.reset();
    watchApplication(false);
    if (m_state.isDragging())
        finishDrag();
}

// Ends the drag and reports the move in stored indexes. The ids have to be collected before
// endDrag, which returns the state to idle.
void ContainerEditor::finishDrag()
{
    // The drag's indexes count the items drawn when it started (the drag list without the
    // placeholder), whatever view the host has given since.
    std::vector<ElementRef> displayIds;
    displayIds.reserve(m_state.dragItems().size());
    for (const ContainerItem &item : m_state.dragItems()) {
        if (!(item.id == ContainerEditingState::shadowId()))
            displayIds.push_back(item.id);
    }
    const std::optional<ContainerEditingState::Reorder> moved = m_state.endDrag();
    m_hovered.reset();
    update();
    if (!moved)
        return;
    std::vector<ElementRef> storedIds;
    storedIds.reserve(m_model.children.size());
    for (const auto &entry : m_model.children)
        storedIds.push_back(entry.key);
    // In a reversed container stored as A, B, C and drawn as C, B, A, dragging C to the end is 0
    // to 3 as drawn but 2 to 0 as stored. An item the current model no longer has gives no report.
    const auto stored = toStoredReorder(*moved, storedIds, displayIds, m_model.runLoading);
    if (!stored)
        return;
    // Nothing is moved here: the items are drawn in their old order again until the host sets a
    // new view.
    if (const auto callback = m_callbacks.onItemReorder)
        callback(stored->id, stored->oldIndex, stored->newIndex);
}

void ContainerEditor::cutOff()
{
    m_longPress.reset();
    m_held.reset();
    watchApplication(false);
    // The reorder endDrag may return is dropped on purpose, so an interrupted drag leaves the
    // order alone.
    if (m_state.isDragging())
        m_state.endDrag();
    m_hovered.reset();
    update();
}

// Started when a press is held; each way the press or drag can end has to stop it again.
void ContainerEditor::watchApplication(bool watch)
{
    if (watch)
        m_cutOff.start();
    else
        m_cutOff.stop();
}

// The entries hold the item's ref by value and a guarded pointer, so a tap after the editor has
// gone does nothing.
void ContainerEditor::showItemMenu(const ElementRef &item, const QPointF &windowPosition)
{
    QPointer<ContainerEditor> self(this);
    // Each entry reads the callback when it is tapped, so a host that replaced its callbacks
    // meanwhile gets the call.
    auto call = [self,
                 item](std::function<void(const ElementRef &)> ContainerItemCallbacks::*which) {
        return [self, item, which] {
            if (!self)
                return;
            if (const auto callback = self->m_callbacks.*which)
                callback(item);
        };
    };
    std::vector<ContextMenuItemBase> items{
        ContextMenuItem{QStringLiteral("Evict Item"), std::nullopt,
                        call(&ContainerItemCallbacks::onItemEvict), true, QString()},
        ContextMenuItemDivider{},
        ContextMenuItem{QStringLiteral("Copy"), ShortcutLabel::copy(),
                        call(&ContainerItemCallbacks::onItemCopy), true, QString()},
        ContextMenuItem{QStringLiteral("Paste"), ShortcutLabel::paste(),
                        call(&ContainerItemCallbacks::onItemPaste), true, QString()},
        ContextMenuItemDivider{},
        ContextMenuItem{QStringLiteral("Delete"), QStringLiteral("Backspace/Delete"),
                        call(&ContainerItemCallbacks::onItemDelete), true, QString()},
        ContextMenuItemDivider{},
        ContextMenuItem{QStringLiteral("Edit Item"), std::nullopt,
                        call(&ContainerItemCallbacks::onItemEdit), true, QString()},
    };
    showSecondaryContextMenu(std::move(items), windowPosition, this);
}

void ContainerEditor::showBackgroundMenu(const QPointF &windowPosition)
{
    QPointer<ContainerEditor> self(this);
    std::vector<ContextMenuItemBase> items{
        ContextMenuItem{QStringLiteral("Paste"), ShortcutLabel::paste(),
                        [self] {
                            if (!self)
                                return;
                            if (const auto callback = self->m_callbacks.onItemPaste)
                                callback(ElementRef());
                        },
                        true, QString()},
    };
    showSecondaryContextMenu(std::move(items), windowPosition, this);
}

} // namespace tavrel
