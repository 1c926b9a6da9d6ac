#include "app/utils/element_dimensions.h"

#include "app/utils/element_tree.h"
#include "core/rendering/element_views.h"

#include <vector>

namespace tavrel {

namespace {

LayoutElementModel withGeometry(const LayoutElementModel &element, const LayoutBlock &block)
{
    LayoutElementModel next = element;
    next.xPos = block.xPos;
    next.yPos = block.yPos;
    next.width = block.width;
    next.height = block.height;
    next.rotation = block.rotation;
    return next;
}

// The group's children with the geometry of the canvas item's child blocks of the same ref; a
// child the item carries no block for stays as it is.
LayoutElementModel updateGroupElement(const LayoutElementModel &element,
                                      const GroupElementModel &group,
                                      const MultiChildCanvasItem &item)
{
    LayoutBlockMap byRef;
    for (const LayoutBlock &block : item.blocks)
        byRef.insert(block.id, block);
    ElementMap children;
    children.reserve(group.children.size());
    bool changed = false;
    for (const auto &entry : group.children) {
        const LayoutBlock *block = byRef.find(entry.key);
        if (!block) {
            children.insertPtr(entry.key, entry.value);
            continue;
        }
        // The canvas scales one level of blocks; a nested group's own children scale with it
        // here, so that it stays the bounds of its children.
        LayoutElementModel child =
            withGeometry(withChildrenScaledTo(*entry.value, block->width, block->height), *block);
        if (child == *entry.value) {
            children.insertPtr(entry.key, entry.value);
            continue;
        }
        changed = true;
        children.insert(entry.key, std::move(child));
    }
    if (!changed)
        return element;
    LayoutElementModel next = element;
    next.child = copyWithNewChildrenCollection(element.child, std::move(children));
    return next;
}

LayoutElementModel withGroupUpdates(const LayoutElementModel &element, const LayoutBlock &block)
{
    const auto *group = element.child.as<GroupElementModel>();
    if (!group || !block.child)
        return element;
    const auto *item = block.child->as<MultiChildCanvasItem>();
    if (!item)
        return element;
    return updateGroupElement(element, *group, *item);
}

} // namespace

ElementMap updateElementDimensions(const ElementMap &elements, const LayoutBlockMap &blocks)
{
    std::vector<LayoutElementModel> updated;
    updated.reserve(blocks.size());
    for (const auto &entry : blocks) {
        const LayoutBlock &block = *entry.value;
        const ElementMap::ValuePtr element = retrieveLayoutElement(elements, block.id);
        if (!element)
            continue;
        LayoutElementModel next = withGroupUpdates(withGeometry(*element, block), block);
        if (next == *element)
            continue;
        updated.push_back(std::move(next));
    }
    if (updated.empty())
        return elements;
    return updateElements(elements, updated);
}

} // namespace tavrel
