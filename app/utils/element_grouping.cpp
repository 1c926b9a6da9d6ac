/*
 * Moves elements between levels of the tree: into and out of groups, into and out of containers,
 * and to another place within a container. Since an element's ref contains its parent's path, each
 * change of parent goes through reparentElement, and group moves also convert between slide and
 * group coordinates. The operations build a changed copy of the level, and those that work in a
 * scope put it back with writeScope. An empty optional means that nothing was done and the
 * caller's map still holds.
 */
#include "app/utils/element_grouping.h"

#include "app/utils/element_builders.h"
#include "app/utils/element_tree.h"

#include <unordered_set>

namespace tavrel {

// Keeps the last segment of the ref and replaces all that comes before it, so an element keeps its
// own id when it moves. Two elements with the same last segment would get the same ref under one
// parent.
LayoutElementModel reparentElement(const LayoutElementModel &element, const ElementRef &newParent)
{
    LayoutElementModel result = element;
    result.uid = ElementRef::fromParent(newParent, element.uid.lastSegment());
    // The children's refs start with this element's ref, so they are rewritten from the new uid
    // and not from newParent.
    if (isMultiChild(element.child))
        result.child = copyWithUpdatedParentId(element.child, result.uid);
    return result;
}

// The result follows the map from back to front, whatever order refs has; duplicates and refs that
// are not in the map drop out.
std::vector<ElementRef> orderElementIdsByZIndex(const ElementMap &elements,
                                                std::span<const ElementRef> refs)
{
    const std::unordered_set<ElementRef> wanted(refs.begin(), refs.end());
    std::vector<ElementRef> ordered;
    for (const auto &entry : elements) {
        if (wanted.count(entry.value->uid))
            ordered.push_back(entry.value->uid);
    }
    return ordered;
}

// Expects all members in one coordinate system. Their common rectangle becomes the group's
// geometry, and the children are stored relative to its top-left corner.
LayoutElementModel combineIntoGroupElement(const ElementRef &groupId,
                                           std::span<const LayoutElementModel> members)
{
    const ElementRect r = getEncompassingRect(members);
    ElementMap children;
    children.reserve(members.size());
    for (const LayoutElementModel &member : members) {
        // A member that is itself a group is dissolved, so grouping a group with an element gives
        // one flat group. Only one level is opened: a group inside that member stays a group.
        for (const LayoutElementModel &part : separateGroupElement(member)) {
            // With the rectangle's left edge at 100, a part at x = 110 is stored at x = 10.
            LayoutElementModel child =
                reparentElement(part, groupId).copyWithOffset(-r.left, -r.top);
            const ElementRef key = child.uid;
            children.insert(key, std::move(child));
        }
    }
    LayoutElementModel group;
    group.uid = groupId;
    group.xPos = r.left;
    group.yPos = r.top;
    group.width = r.right - r.left;
    group.height = r.bottom - r.top;
    group.child = GroupElementModel{std::move(children)};
    return group;
}

// The inverse of the offset in combineIntoGroupElement: a child at (10, 5) in a group at (100, 50)
// is released at (110, 55). The released elements become siblings of the group, in the group's
// child order. An element that is not a group comes back unchanged as the only entry.
std::vector<LayoutElementModel> separateGroupElement(const LayoutElementModel &element)
{
    const auto *group = element.child.as<GroupElementModel>();
    if (!group)
        return {element};
    const ElementRef parent = element.uid.parent();
    std::vector<LayoutElementModel> released;
    released.reserve(group->children.size());
    for (const auto &entry : group->children) {
        released.push_back(
            reparentElement(entry.value->copyWithOffset(element.xPos, element.yPos), parent));
    }
    return released;
}

// Gives items leaving a container a place on the slide, since the container laid them out and
// their own positions need not mean anything there. An empty parent makes each ref a top-level
// one.
ElementMap mapEvictedChildren(std::span<const LayoutElementModel> items, Axis axis)
{
    ElementMap result;
    result.reserve(items.size());
    for (const LayoutElementModel &item : items) {
        LayoutElementModel placed = reparentElement(item, ElementRef::empty());
        switch (axis) {
        case Axis::vertical:
            placed.xPos = 50.0;
            // The position depends only on the item's own size: an item 120 high lands at (50,
            // 170), and on the horizontal axis one 200 wide lands at (200, 50).
            placed.yPos = 50.0 + placed.height;
            break;
        case Axis::horizontal:
            placed.xPos = placed.width;
            placed.yPos = 50.0;
            break;
        // An enum variable can hold a number that no enumerator has, so such an axis is reported
        // instead of leaving the item unplaced.
        default:
            throw UnknownAxisError(
                "Unknown Axis when placing evicted children. Provided Axis is Axis." +
                std::to_string(static_cast<int>(axis)));
        }
        const ElementRef key = placed.uid;
        result.insert(key, std::move(placed));
    }
    return result;
}

std::optional<ElementMap> groupElements(const ElementMap &elements, const ElementRef &groupId,
                                        std::span<const ElementRef> refs,
                                        const ElementRef &parentId)
{
    if (elements.empty() || refs.empty() || groupId.isEmpty())
        return std::nullopt;
    const ElementScope scope = resolveScope(elements, parentId);
    // The group's key must be a new path directly inside the scope: an existing one would
    // replace (and then remove) an element, another parent's path would leave a key that no
    // lookup by path finds.
    const ElementRef scopeRef = scope.isTopLevel() ? ElementRef::empty() : scope.parent->uid;
    if (!(groupId.parent() == scopeRef) || scope.elements.contains(groupId))
        return std::nullopt;

    std::vector<LayoutElementModel> members;
    // Members are collected in stacking order and not in selection order, so that they keep their
    // relative depth inside the group.
    for (const ElementRef &ref : orderElementIdsByZIndex(scope.elements, refs))
        members.push_back(scope.elements.at(ref));
    // Refs from outside the scope make no empty group.
    if (members.empty())
        return std::nullopt;

    LayoutElementModel group = combineIntoGroupElement(groupId, members);
    ElementMap next = scope.elements;
    const ElementRef groupKey = group.uid;
    // The key was checked to be new, so the group is appended and ends up in front of the level.
    // The members are erased only afterwards, from copies, so the group's content is unaffected.
    next.insert(groupKey, std::move(group));
    for (const LayoutElementModel &member : members)
        next.erase(member.uid);
    return writeScope(elements, scope, std::move(next));
}

// Refs that are not in the scope, do not name a group or repeat an earlier one are skipped. The
// released children go to the front of the level, group by group in selection order, and their new
// refs form the next selection.
std::optional<UngroupResult> ungroupElements(const ElementMap &elements,
                                             std::span<const ElementRef> selection,
                                             const ElementRef &openElementId)
{
    if (elements.empty() || selection.empty())
        return std::nullopt;
    const ElementScope scope = resolveScope(elements, openElementId);
    std::vector<LayoutElementModel> groups;
    std::unordered_set<ElementRef> taken;
    for (const ElementRef &ref : selection) {
        const LayoutElementModel *element = scope.elements.find(ref);
        if (element && element->child.is<GroupElementModel>() && taken.insert(ref).second)
            groups.push_back(*element);
    }
    if (groups.empty())
        return std::nullopt;

    UngroupResult result;
    ElementMap next = scope.elements;
    // All groups go before any child is inserted. A released child can end up with the very ref
    // its group had, when their last segments match, and erasing later would then remove the
    // child.
    for (const LayoutElementModel &group : groups)
        next.erase(group.uid);
    for (const LayoutElementModel &group : groups) {
        for (LayoutElementModel &released : separateGroupElement(group)) {
            result.newSelection.push_back(released.uid);
            const ElementRef key = released.uid;
            next.insert(key, std::move(released));
        }
    }
    result.elements = writeScope(elements, scope, std::move(next));
    return result;
}

// Looks for both the container and the elements among the entries of the given map only. The
// elements become the container's last items in the order of refs.
std::optional<ElementMap> moveIntoContainer(const ElementMap &elements,
                                            const ElementRef &containerId,
                                            std::span<const ElementRef> refs)
{
    if (containerId.isEmpty() || refs.empty())
        return std::nullopt;
    const LayoutElementModel *container = elements.find(containerId);
    if (!container || !container->child.is<ContainerElementModel>())
        return std::nullopt;
    std::vector<LayoutElementModel> moving;
    std::unordered_set<ElementRef> taken;
    for (const ElementRef &ref : refs) {
        // The container cannot be moved into itself, and a ref given twice moves its element once.
        if (ref == containerId || !taken.insert(ref).second)
            continue;
        if (const LayoutElementModel *element = elements.find(ref))
            moving.push_back(*element);
    }
    if (moving.empty())
        return std::nullopt;

    ElementMap next = elements;
    // The key exists already, so the container keeps its place in the stacking order. The pointer
    // to it stays usable because it points into the untouched input map, not into next.
    next.insert(containerId, addChildrenToContainer(*container, moving));
    for (const ElementRef &ref : refs) {
        if (!(ref == containerId))
            next.erase(ref);
    }
    return next;
}

// Unlike moveIntoContainer, this takes a container that already holds the moved items, and it may
// be new to the map. The elements named by refs are only erased here, so one that was not added to
// the container beforehand is lost.
ElementMap moveElementsToContainer(const ElementMap &elements, const LayoutElementModel &container,
                                   std::span<const ElementRef> refs)
{
    ElementMap next = elements;
    next.insert(container.uid, container);
    for (const ElementRef &ref : refs) {
        if (!(ref == container.uid))
            next.erase(ref);
    }
    return next;
}

// Splits the items into evicted and remaining ones, both in item order. The remaining ones keep
// their pointers, and the evicted ones become top-level entries placed according to the
// container's axis.
std::optional<ElementMap> evictItemsFromContainer(const ElementMap &elements,
                                                  const ElementRef &containerId,
                                                  std::span<const ElementRef> refs)
{
    if (containerId.isEmpty() || refs.empty())
        return std::nullopt;
    const LayoutElementModel *container = elements.find(containerId);
    if (!container)
        return std::nullopt;
    const auto *content = container->child.as<ContainerElementModel>();
    if (!content)
        return std::nullopt;

    const std::unordered_set<ElementRef> wanted(refs.begin(), refs.end());
    std::vector<LayoutElementModel> evicted;
    ElementMap remaining;
    for (const auto &entry : content->children) {
        if (wanted.count(entry.value->uid))
            evicted.push_back(*entry.value);
        else
            remaining.insertPtr(entry.key, entry.value);
    }
    // Without a match the map would come back the same, so the caller is told that nothing
    // happened.
    if (evicted.empty())
        return std::nullopt;

    LayoutElementModel shortened = *container;
    shortened.child = copyWithNewChildrenCollection(container->child, std::move(remaining));
    ElementMap next = elements;
    for (const auto &entry : mapEvictedChildren(evicted, content->axis))
        next.insertPtr(entry.key, entry.value);
    next.insert(containerId, std::move(shortened));
    return next;
}

// newIndex names a gap in the list as it was before the move, which is why it may equal the number
// of items, meaning the end. oldIndex has to name an item.
std::optional<ElementMap> reorderContainerItems(const ElementMap &elements,
                                                const ElementRef &containerId,
                                                std::int64_t oldIndex, std::int64_t newIndex)
{
    if (containerId.isEmpty() || oldIndex == newIndex)
        return std::nullopt;
    const ElementMap::ValuePtr container = retrieveLayoutElement(elements, containerId);
    if (!container)
        return std::nullopt;
    const auto *content = container->child.as<ContainerElementModel>();
    if (!content)
        return std::nullopt;
    const auto count = static_cast<std::int64_t>(content->children.size());
    if (oldIndex < 0 || oldIndex >= count || newIndex < 0 || newIndex > count)
        return std::nullopt;

    std::vector<ElementMap::Entry> items(content->children.begin(), content->children.end());
    const ElementMap::Entry moved = items[std::size_t(oldIndex)];
    items.erase(items.begin() + oldIndex);
    // Removing the item shifts everything behind it down by one. Moving index 1 to gap 3 in A, B,
    // C, D leaves A, C, D, so the target is 2 and the result A, C, B, D.
    const std::int64_t target = oldIndex < newIndex ? newIndex - 1 : newIndex;
    items.insert(items.begin() + target, moved);
    // The gap right behind the item is its present place: from index 1 to gap 2 the target is 1
    // again, so nothing would change.
    if (target == oldIndex)
        return std::nullopt;

    ElementMap reordered;
    reordered.reserve(items.size());
    for (const ElementMap::Entry &item : items)
        reordered.insertPtr(item.key, item.value);
    LayoutElementModel next = *container;
    next.child = copyWithNewChildrenCollection(container->child, std::move(reordered));
    return updateElements(elements, next);
}

} // namespace tavrel
