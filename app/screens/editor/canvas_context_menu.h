#pragma once

#include "app/view_models/slide_editor_view_model.h"
#include "core/controls/context_menu_items.h"
#include "core/elements/element_ref.h"

#include <QPointF>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace tavrel {

// The right-click menus of the editor's canvas: the background's and an element's.

// The slide point under a click: the click less the main canvas's top-left corner (both in
// window coordinates), divided by the render scale.
QPointF canvasPastePosition(QPointF windowPosition, QPointF canvasTopLeft, double renderScale);

// The entries of the menu for a click on the element at ref, or on the background without one;
// none for a ref that names no element of the selected slide. Paste puts the copies at
// pastePosition (slide units); "Edit Group" calls onEditGroup with the clicked group's ref. Copy,
// Delete, Group, Ungroup and the container entry act on the selection, whichever element was
// clicked.
std::vector<ContextMenuItemBase>
buildContextMenuItems(const std::optional<ElementRef> &ref, const SlideEditorViewModel &viewModel,
                      QPointF pastePosition, std::function<void(const ElementRef &)> onEditGroup);

// Shows the menu at windowPosition over context's window; returns at once.
void handleSecondaryClick(const std::optional<ElementRef> &ref, QPointF windowPosition,
                          QPointF canvasTopLeft, double renderScale, QWidget *context,
                          const SlideEditorViewModel &viewModel,
                          std::function<void(const ElementRef &)> onEditGroup);

} // namespace tavrel
