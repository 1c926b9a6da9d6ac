/*
 * Turns a right-click on the canvas into a menu. handleSecondaryClick converts the click to a
 * slide point, lets buildContextMenuItems choose the entries for the background or the clicked
 * element, and passes them on with the unconverted window position. Entries hold their own copies
 * of the view model's callbacks, the ref and the paste point, because a tap comes after the build
 * has returned.
 */
#include "app/screens/editor/canvas_context_menu.h"

#include "app/utils/element_tree.h"
#include "core/controls/secondary_context_menu.h"

#include <utility>

namespace tavrel {

namespace {

ContextMenuItem entry(const char *text, std::optional<QString> shortcut,
                      std::function<void()> onTap, bool enabled, QString tooltip = {})
{
    return ContextMenuItem{QString::fromLatin1(text), std::move(shortcut), std::move(onTap),
                           enabled, std::move(tooltip)};
}

std::function<void()> pasteAt(const SlideEditorViewModel &viewModel, QPointF position)
{
    // The point is fixed when the menu is built, so the paste lands where the click was, not where
    // the entry is tapped.
    return [paste = viewModel.onPaste, position] {
        if (paste)
            paste(position);
    };
}

std::function<void()> withRef(const std::function<void(const ElementRef &)> &callback,
                              const ElementRef &ref)
{
    // The callback arrives by reference but is captured as a copy, so the entry doesn't depend on
    // the view model it came from.
    return [callback, ref] {
        if (callback)
            callback(ref);
    };
}

} // namespace

QPointF canvasPastePosition(QPointF windowPosition, QPointF canvasTopLeft, double renderScale)
{
    // With a click at (500, 300), a canvas corner at (100, 60) and a scale of 0.5, the result is
    // (800, 480). The scale must not be zero.
    return (windowPosition - canvasTopLeft) / renderScale;
}

std::vector<ContextMenuItemBase>
buildContextMenuItems(const std::optional<ElementRef> &ref, const SlideEditorViewModel &viewModel,
                      QPointF pastePosition, std::function<void(const ElementRef &)> onEditGroup)
{
    const SlideEditorViewModel &vm = viewModel;
    if (!ref) {
        // With no element clicked, Copy keeps its place in the menu but is disabled.
        return {
            entry("Copy", ShortcutLabel::copy(), vm.onCopy, false),
            entry("Paste", ShortcutLabel::paste(), pasteAt(vm, pastePosition),
                  vm.hasCopiedElements),
            ContextMenuItemDivider{},
            entry("Undo", ShortcutLabel::undo(), vm.onUndo, true),
            entry("Redo", ShortcutLabel::redo(), vm.onRedo, true),
            ContextMenuItemDivider{},
            entry("Select All", ShortcutLabel::selectAll(), vm.onSelectAll, true),
        };
    }
    // A missing slide and a ref not found on it end alike, in an empty list.
    const SlideModel *slide = vm.slides.find(vm.selectedSlideId);
    const ElementMap::ValuePtr element =
        slide ? retrieveLayoutElement(slide->elements, *ref) : nullptr;
    if (!element)
        return {};
    const bool isContainer = element->child.is<ContainerElementModel>();
    const bool isGroup = element->child.is<GroupElementModel>();
    std::vector<ContextMenuItemBase> items;
    if (isContainer) {
        const ElementMap *children = childrenOf(element->child);
        items.push_back(
            entry("Add Items", std::nullopt, withRef(vm.onEnterContainerizing, *ref), true));
        // An empty container still shows this entry, but disabled.
        items.push_back(entry("Edit Items", std::nullopt, withRef(vm.onOpenElement, *ref),
                              children && !children->empty()));
        items.push_back(ContextMenuItemDivider{});
    }
    // The handler gets nullopt instead of the clicked ref, which leaves the choice of what to
    // delete to the selection.
    std::function<void()> remove = [onDelete = vm.onDelete] {
        if (onDelete)
            onDelete(std::nullopt);
    };
    items.push_back(entry("Copy", ShortcutLabel::copy(), vm.onCopy, true));
    items.push_back(
        entry("Paste", ShortcutLabel::paste(), pasteAt(vm, pastePosition), vm.hasCopiedElements));
    items.push_back(ContextMenuItemDivider{});
    items.push_back(entry("Delete", QStringLiteral("Backspace/Delete"), std::move(remove), true));
    items.push_back(ContextMenuItemDivider{});
    // One selected element leaves Group disabled; two enable it.
    items.push_back(
        entry("Group", ShortcutLabel::group(), vm.onGroup, vm.selectedElementIds.size() > 1));
    items.push_back(entry("Ungroup", ShortcutLabel::ungroup(), vm.onUngroup, isGroup));
    if (isGroup)
        items.push_back(entry("Edit Group", std::nullopt, withRef(onEditGroup, *ref), true));
    items.push_back(ContextMenuItemDivider{});
    items.push_back(entry("Undo", ShortcutLabel::undo(), vm.onUndo, true));
    items.push_back(entry("Redo", ShortcutLabel::redo(), vm.onRedo, true));
    items.push_back(ContextMenuItemDivider{});
    items.push_back(entry("Add to Auto Layout Container", std::nullopt,
                          vm.onAddSelectionToContainer, !isContainer,
                          QStringLiteral("Layout Containers cannot be placed inside other "
                                         "containers")));
    return items;
}

void handleSecondaryClick(const std::optional<ElementRef> &ref, QPointF windowPosition,
                          QPointF canvasTopLeft, double renderScale, QWidget *context,
                          const SlideEditorViewModel &viewModel,
                          std::function<void(const ElementRef &)> onEditGroup)
{
    // Only the paste point is in slide units; the menu itself is placed with the window position.
    const QPointF pastePosition = canvasPastePosition(windowPosition, canvasTopLeft, renderScale);
    showSecondaryContextMenu(
        buildContextMenuItems(ref, viewModel, pastePosition, std::move(onEditGroup)),
        windowPosition, context);
}

} // namespace tavrel
