#pragma once

#include "core/async/clock.h"
#include "core/controls/gesture_cut_off_watcher.h"
#include "core/elements/multi_child_element_models.h"
#include "core/layout-canvas/container_editing_state.h"
#include "core/rendering/container_layout.h"
#include "core/rendering/element_painter.h"
#include "core/rendering/render_caches.h"

#include <QColor>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tavrel {

// The press that completed a double click on an item.
struct ContainerItemPress
{
    QPointF localPosition;
    QPointF globalPosition;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
};

// What an open container reports to its host; each may be left out.
struct ContainerItemCallbacks
{
    std::function<void(const ElementRef &)> onItemClick;
    std::function<void(const ContainerItemPress &, const ElementRef &)> onContainerItemDoubleClick;
    // Indexes into the container's stored children: remove at oldIndex, insert at newIndex - 1
    // when oldIndex < newIndex, else at newIndex.
    std::function<void(const ElementRef &, int oldIndex, int newIndex)> onItemReorder;
    std::function<void(const ElementRef &)> onItemEvict;
    std::function<void(const ElementRef &)> onItemCopy;
    // The empty ref from the background's menu.
    std::function<void(const ElementRef &)> onItemPaste;
    std::function<void(const ElementRef &)> onItemDelete;
    std::function<void(const ElementRef &)> onItemEdit;
};

// An auto-layout container open for editing: it draws the container's items with their
// selection frames, reports clicks and double clicks, offers the item and background menus,
// and reorders the items by a long-press drag with a placeholder where the item will land. It
// changes nothing itself. Shown by the canvas in place of the open container's block.
class ContainerEditor final : public QWidget
{
    Q_OBJECT
public:
    // The press must be held this long before a drag starts.
    static constexpr int kLongPressMs = 200;
    // Moving further than this before then gives the drag up.
    static constexpr double kLongPressSlop = 18.0;

    // The clock times the long press and double clicks; it must outlive the editor.
    explicit ContainerEditor(Clock &clock, QWidget *parent = nullptr);
    ~ContainerEditor() override;

    // The stored container and its drawn view (buildContainer with isEditingContainer). A new
    // view during a drag leaves the drag's items as they were.
    void setContainer(const ContainerElementModel &model, ContainerElement view);
    void setRenderScale(double renderScale);
    void setCallbacks(ContainerItemCallbacks callbacks);
    // Painted with the caches of the context (which the host keeps alive), else with the
    // editor's own.
    void setPaintContext(const PaintContext &context);
    // Selected item frames.
    void setSecondaryColor(const QColor &color);

    const ContainerEditingState &state() const { return m_state; }
    // A primary press is being held and will start a drag when the long press is reached.
    bool isWaitingForLongPress() const { return m_longPress != nullptr; }
    const ContainerElement &view() const { return m_view; }
    // Where each drawn item lies in the widget, pixels, in the order of the drawn list (the
    // drag list while a drag runs); the dragged item while hidden is left out.
    struct ItemPlace
    {
        ContainerItem item;
        QRectF rect;
    };
    std::vector<ItemPlace> itemPlaces() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void press(QMouseEvent *event);
    void startDrag();
    void finishDrag();
    // The press or drag ends without a report (its release goes elsewhere).
    void cutOff();
    // Watches the held press for a cut-off until it ends.
    void watchApplication(bool watch);
    void showItemMenu(const ElementRef &item, const QPointF &windowPosition);
    void showBackgroundMenu(const QPointF &windowPosition);
    ContainerElement drawnView() const;

    ContainerElementModel m_model;
    ContainerElement m_view;
    double m_renderScale = 1.0;
    ContainerItemCallbacks m_callbacks;
    PaintContext m_paintContext;
    std::unique_ptr<RenderCaches> m_caches;
    QColor m_secondary{0x03, 0xda, 0xc6};
    Clock &m_clock;
    ContainerEditingState m_state;

    std::unique_ptr<Timer> m_longPress;
    // The item a primary press is holding, until the drag starts or the press ends.
    std::optional<ContainerItem> m_held;
    QPointF m_pressPosition;
    QPointF m_pointer;
    std::optional<std::pair<ElementRef, HoverSide>> m_hovered;
    // Last, so that it stops watching before the rest of the editor goes.
    GestureCutOffWatcher m_cutOff;
};

} // namespace tavrel
