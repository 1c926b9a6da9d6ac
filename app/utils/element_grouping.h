#pragma once

#include "core/elements/element_map.h"
#include "core/elements/element_ref.h"
#include "core/elements/layout_element_model.h"
#include "core/enum-converters/element_enums.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace tavrel {

// Building and dissolving groups, and moving elements between the top level and a container.
// The tree-level operations take a slide's top-level elements and return the new top level,
// or nullopt when nothing is to change (the caller then keeps its state as it was).

// The element and all its descendants re-keyed under newParent (the empty ref: the top level);
// ids stay, only the paths change.
LayoutElementModel reparentElement(const LayoutElementModel &element, const ElementRef &newParent);

// The refs, among those given, of the elements of the map, in stacking order (back first).
std::vector<ElementRef> orderElementIdsByZIndex(const ElementMap &elements,
                                                std::span<const ElementRef> refs);

// A new group groupId at the members' common rectangle (rotation and paddings 0) holding them
// with positions relative to it, in the given order. Members that are groups are dissolved one
// level: their children join the new group directly, at their own places.
LayoutElementModel combineIntoGroupElement(const ElementRef &groupId,
                                           std::span<const LayoutElementModel> members);

// What replaces a group in its parent when it is dissolved: its children, at their places in
// the parent and re-keyed under it. Any other element is returned alone.
std::vector<LayoutElementModel> separateGroupElement(const LayoutElementModel &element);

// An axis value outside the enumeration while items are taken out of a container.
class UnknownAxisError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The items taken out of a container as top-level entries: each under its own last id, at a
// spot set by its own size (vertical axis: (50, 50 + height); horizontal: (width, 50)).
ElementMap mapEvictedChildren(std::span<const LayoutElementModel> items, Axis axis);

// The selected elements of the scope (parentId's children, or the top level) combined into the
// group groupId, which lies in front of the scope's other elements. nullopt when the tree is
// empty, no ref names an element of the scope, or groupId is not a new ref directly inside the
// scope.
std::optional<ElementMap> groupElements(const ElementMap &elements, const ElementRef &groupId,
                                        std::span<const ElementRef> refs,
                                        const ElementRef &parentId);

struct UngroupResult
{
    ElementMap elements;
    // The refs of the released elements, in order.
    std::vector<ElementRef> newSelection;
};

// The selected groups of the scope (openElementId's children when it is a group or container,
// else the top level) replaced by their children, appended in the order of the selection.
// nullopt when no selected element is a group of the scope.
std::optional<UngroupResult> ungroupElements(const ElementMap &elements,
                                             std::span<const ElementRef> selection,
                                             const ElementRef &openElementId);

// The top-level elements named by refs moved into the top-level container containerId, re-keyed
// under it, positions unchanged. nullopt when containerId is not a top-level container or no
// ref names a top-level element besides it.
std::optional<ElementMap> moveIntoContainer(const ElementMap &elements,
                                            const ElementRef &containerId,
                                            std::span<const ElementRef> refs);

// The top level with container in place of the element of its uid (appended when there is
// none), without the top-level entries of refs; the container's own entry always stays.
ElementMap moveElementsToContainer(const ElementMap &elements, const LayoutElementModel &container,
                                   std::span<const ElementRef> refs);

// The items of the top-level container containerId named by refs taken out to the top level,
// in front of everything (see mapEvictedChildren). nullopt when containerId names no top-level
// container or no item of it.
std::optional<ElementMap> evictItemsFromContainer(const ElementMap &elements,
                                                  const ElementRef &containerId,
                                                  std::span<const ElementRef> refs);

// The container's item at oldIndex moved to newIndex (inserted at newIndex - 1 when it moves
// later: the drop position counts the item as still in place). nullopt when containerId names
// no container, the indexes are equal, or either lies outside the items.
std::optional<ElementMap> reorderContainerItems(const ElementMap &elements,
                                                const ElementRef &containerId,
                                                std::int64_t oldIndex, std::int64_t newIndex);

} // namespace tavrel
