/*
 * Looks up, rewrites and removes elements in a tree of nested maps, where each map is keyed by the
 * full ref of its elements. An edit copies the elements on the path from the target up to its
 * top-level element, then stores that one under its root ref. After a change the groups on the
 * path are refitted from the inside out, since a group's box is derived from its children. Removal
 * first takes out all the elements and then tidies their parents: an empty group disappears, and a
 * group with one child gives way to it.
 */
#include "app/utils/element_tree.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace tavrel {

namespace {

const std::string kDeadEndMultiChild =
    "Dead End Error. Element provided does not implement MultiChildElementModel. Element Child "
    "Type is ";

// Builds one level of the way back up: the parent given stays as it was, and the copy holds the
// new child under the key.
LayoutElementModel withChild(const LayoutElementModel &parent, const ElementRef &key,
                             const LayoutElementModel &child)
{
    LayoutElementModel next = parent;
    next.child = copyWithUpdatedChild(parent.child, key, child);
    return next;
}

// One level of followPath: segments[level] is the prefix of ref looked up among e's children.
LayoutElementModel traverseDown(const ElementRef &ref, const std::vector<ElementRef> &segments,
                                std::size_t level, const LayoutElementModel &e,
                                const ElementReplace &replace)
{
    // Checked at each level, so the message names the kind of the element at which the path really
    // breaks.
    if (!isMultiChild(e.child))
        throw ElementPathError(kDeadEndMultiChild + std::string(e.child.kindName()));
    const ElementRef &prefix = segments[level];
    const LayoutElementModel *c = getChild(e.child, prefix);
    if (!c) {
        throw ElementPathError(
            "Dead end Error. Could not find Child in MultiChildElementModel.children. Searched "
            "for " +
            prefix.path());
    }
    // The uid is compared with the whole ref, not with the prefix, so the descent ends at the
    // target and not at an ancestor on the way.
    if (c->uid == ref)
        return withChild(e, prefix, replace(*c));
    // Reached when the child found is not yet the target. With no segments left, the entry under
    // the last key carries another uid, and the path is reported as a dead end.
    if (level + 1 < segments.size())
        return withChild(e, prefix, traverseDown(ref, segments, level + 1, *c, replace));
    throw ElementPathError(kDeadEndMultiChild + std::string(c->child.kindName()));
}

// Works on the unrotated boxes: rotation is not taken into account. The bounds start from the
// first element, because starting from a default rectangle would pull that rectangle's own corners
// into the result. Without elements the default rectangle is returned.
template <class Elements> ElementRect encompassing(const Elements &elements)
{
    bool first = true;
    ElementRect r;
    for (const LayoutElementModel &e : elements) {
        const double right = e.xPos + e.width;
        const double bottom = e.yPos + e.height;
        if (first) {
            r = {e.xPos, e.yPos, right, bottom};
            first = false;
            continue;
        }
        r.left = std::min(r.left, e.xPos);
        r.top = std::min(r.top, e.yPos);
        r.right = std::max(r.right, right);
        r.bottom = std::max(r.bottom, bottom);
    }
    return r;
}

// Iterates the values of an ElementMap as elements.
struct MapValues
{
    // Held by reference, so the map has to outlive the view; the callers use it within a single
    // expression.
    const ElementMap &map;
    struct Iterator
    {
        ElementMap::const_iterator it;
        const LayoutElementModel &operator*() const { return *it->value; }
        Iterator &operator++()
        {
            ++it;
            return *this;
        }
        bool operator!=(const Iterator &other) const { return it != other.it; }
    };
    Iterator begin() const { return {map.begin()}; }
    Iterator end() const { return {map.end()}; }
};

// The top-level map with the element at ref replaced by replace(element).
ElementMap replaceAt(ElementMap map, const ElementRef &ref, const ElementReplace &replace)
{
    // The map is a copy of the caller's, which lets tidyGroup assign the result back to the map it
    // passed in.
    const ElementRef root = ref.root();
    const LayoutElementModel *top = map.find(root);
    if (!top)
        throw AncestorUpdateException::invalidTargetId(ref);
    // The new element is complete before it is inserted, because top points into the map that the
    // insert changes.
    LayoutElementModel next = followPath(ref, *top, replace);
    map.insert(root, std::move(next));
    return map;
}

// The group at groupRef after it lost children: removed when empty (its own parent is then
// tidied in turn), replaced by its only child, or refitted with every group above it. Each
// group is tidied at most once, so a child that took a group's place is not taken for it.
void tidyGroup(ElementMap &map, const ElementRef &groupRef, std::unordered_set<ElementRef> &done)
{
    // The mark in done is set before any work. Say group h in group g becomes empty: removing h
    // tidies g at once, and g may collapse into its last child, which then bears g's ref. When the
    // caller's list comes to g itself, the mark keeps that child from being tidied as if it were
    // the old group.
    if (groupRef.isEmpty() || !done.insert(groupRef).second)
        return;
    const ElementMap::ValuePtr group = retrieveLayoutElement(map, groupRef);
    if (!group)
        return;
    // Containers stop here: one left with no item or a single item stays as it is.
    const auto *content = group->child.as<GroupElementModel>();
    if (!content)
        return;
    const ElementMap &children = content->children;
    if (children.empty()) {
        if (groupRef.isRoot()) {
            map.erase(groupRef);
            return;
        }
        // The parent has now lost a child too, so it gets the same treatment, and a chain of
        // groups that each held only the next one vanishes up to its top.
        map = replaceAt(map, groupRef.parent(), [&](const LayoutElementModel &parent) {
            return parent.withRemovedChild(groupRef);
        });
        tidyGroup(map, groupRef.parent(), done);
        return;
    }
    if (children.size() == 1) {
        // A child's position is relative to its group, so the group's position is added to keep it
        // in place: a child at (10, 5) in a group at (100, 50) moves to (110, 55).
        LayoutElementModel only = children.valueAt(0).copyWithOffset(group->xPos, group->yPos);
        // The child takes over the group's ref and with it the group's key in the parent. Its own
        // id drops out of the path, so the refs of everything below it have to be rewritten as
        // well.
        only.uid = groupRef;
        if (isMultiChild(only.child))
            only.child = copyWithUpdatedParentId(only.child, groupRef);
        if (groupRef.isRoot()) {
            map.insert(groupRef, std::move(only));
            return;
        }
        map = replaceAt(map, groupRef, [&](const LayoutElementModel &) { return only; });
        // The refit starts at the parent, since the group itself is gone. reconcileAncestorGroups
        // returns the whole top-level element, which is why it is stored under the root ref.
        map.insert(groupRef.root(), reconcileAncestorGroups(map, groupRef.parent()));
        return;
    }
    map.insert(groupRef.root(), reconcileAncestorGroups(map, groupRef));
}

} // namespace

AncestorUpdateException AncestorUpdateException::invalidTargetId(const ElementRef &target)
{
    return AncestorUpdateException(
        "An element matching 'targetId' was not in the collection. Provided 'targetId' is " +
        target.path());
}

// The ref reported is the ancestor at which the climb failed, which can be further up than the
// direct parent of the target.
AncestorUpdateException AncestorUpdateException::invalidParentId(const ElementRef &parent)
{
    return AncestorUpdateException("An element matching a 'parentId' of 'targetId' was not in "
                                   "the collection. Provided 'parentId' is " +
                                   parent.path());
}

AncestorUpdateException AncestorUpdateException::invalidElementType(std::string_view kindName,
                                                                    const ElementRef &parent)
{
    return AncestorUpdateException(
        "A parent element is not of type 'MultiChildElementModel', type is " +
        std::string(kindName) + ", 'parentId' is " + parent.path());
}

// Returns null instead of throwing, whether the ref is empty, a step is missing or an element on
// the way has no children. Callers use this to skip refs that no longer name anything.
ElementMap::ValuePtr retrieveLayoutElement(const ElementMap &elements, const ElementRef &ref)
{
    if (ref.isEmpty() || elements.empty())
        return nullptr;
    if (ref.isRoot())
        return elements.ptr(ref);
    // Each segment is a complete ref of one ancestor, the last being the target, so it can be used
    // directly as the key in the map of its level.
    const std::vector<ElementRef> segments = ref.getSegments();
    ElementMap::ValuePtr current = elements.ptr(segments.front());
    for (std::size_t i = 1; i < segments.size() && current; ++i) {
        const ElementMap *children = childrenOf(current->child);
        if (!children)
            return nullptr;
        current = children->ptr(segments[i]);
    }
    return current;
}

// For a root ref the top element is handed to replace without comparing its uid, so the caller has
// to pass the element stored under ref.root().
LayoutElementModel followPath(const ElementRef &ref, const LayoutElementModel &top,
                              const ElementReplace &replace)
{
    if (ref.isEmpty())
        throw ElementPathError("Unable to find element to update");
    if (ref.isRoot())
        return replace(top);
    // The descent starts at level 1 because segment 0 is top itself.
    return traverseDown(ref, ref.getSegments(), 1, top, replace);
}

// Writes all the elements first and refits afterwards. The two failures differ: a missing
// top-level element surfaces in the second loop as AncestorUpdateException, while a missing deeper
// one makes followPath throw ElementPathError in the first.
ElementMap updateElements(const ElementMap &elements, std::span<const LayoutElementModel> updated)
{
    ElementMap map = elements;
    for (const LayoutElementModel &u : updated) {
        const ElementRef root = u.uid.root();
        const LayoutElementModel *top = map.find(root);
        if (!top)
            continue; // the refit below reports it
        // The replacement ignores what is there and returns the new element whole, so when a uid
        // occurs twice the later entry wins.
        LayoutElementModel written =
            followPath(u.uid, *top, [&](const LayoutElementModel &) { return u; });
        map.insert(root, std::move(written));
    }
    // Each refit sees the groups the previous ones refitted, so two changes below one top-level
    // element leave both their paths fitted, not only the last one's.
    for (const LayoutElementModel &u : updated) {
        // The climb includes the element itself, so an updated group is also fitted to its own
        // children and a box size written with it gives way to their bounds.
        LayoutElementModel fitted = reconcileAncestorGroups(map, u.uid);
        map.insert(u.uid.root(), std::move(fitted));
    }
    return map;
}

ElementMap updateElements(const ElementMap &elements, const LayoutElementModel &updated)
{
    return updateElements(elements, std::span<const LayoutElementModel>(&updated, 1));
}

// Climbs from the target to its top-level element and returns that element, not a map. The
// ancestors are read from the tree as given, and each receives the result of the level below. This
// relies on getParents listing the nearest ancestor first, as every step puts the current element
// directly into the next one.
LayoutElementModel updateElementThenAncestors(const ElementMap &elements, const ElementRef &ref,
                                              const AncestorCallback &callback)
{
    const ElementMap::ValuePtr target = retrieveLayoutElement(elements, ref);
    if (!target)
        throw AncestorUpdateException::invalidTargetId(ref);
    LayoutElementModel current = *target;
    ElementRef currentKey = ref;
    for (const ElementRef &ancestorRef : ref.getParents()) {
        const ElementMap::ValuePtr ancestor = retrieveLayoutElement(elements, ancestorRef);
        if (!ancestor)
            throw AncestorUpdateException::invalidParentId(ancestorRef);
        if (!isMultiChild(ancestor->child))
            throw AncestorUpdateException::invalidElementType(ancestor->child.kindName(),
                                                              ancestorRef);
        // The callback runs before the element goes into its ancestor, so a group being fitted
        // already sees the final boxes of the groups inside it. The flag tells the callback
        // whether it has the target or an ancestor.
        current = withChild(*ancestor, currentKey, callback(current, current.uid == ref));
        currentKey = ancestorRef;
    }
    // The top-level element has no ancestor to be put into, so its callback runs after the loop;
    // for a root ref this is the only call.
    return callback(current, current.uid == ref);
}

LayoutElementModel reconcileAncestorGroups(const ElementMap &elements, const ElementRef &ref)
{
    // Elements other than groups pass through unchanged, but the climb goes on, so a group around
    // a container is still refitted.
    return updateElementThenAncestors(elements, ref, [](const LayoutElementModel &element, bool) {
        if (const auto *group = element.child.as<GroupElementModel>())
            return fitGroupToChildren(element, group->children);
        return element;
    });
}

// Moves the group's origin to the corner of its children and shifts them back by the same amount,
// so nothing moves on the slide. With a group at (100, 100) and children at (10, 20) sized 30 by
// 30 and (50, 20) sized 20 by 10, the bounds run from (110, 120) to (170, 150): the group becomes
// 60 by 30 at (110, 120), and the children end up at (0, 0) and (40, 0).
LayoutElementModel fitGroupToChildren(const LayoutElementModel &g, const ElementMap &children)
{
    // The children's slide positions are (child + g); the new origin is their bounds' corner.
    ElementRect r;
    bool first = true;
    for (const auto &entry : children) {
        const LayoutElementModel &c = *entry.value;
        const double left = c.xPos + g.xPos;
        const double top = c.yPos + g.yPos;
        const double right = left + c.width;
        const double bottom = top + c.height;
        if (first) {
            r = {left, top, right, bottom};
            first = false;
            continue;
        }
        r.left = std::min(r.left, left);
        r.top = std::min(r.top, top);
        r.right = std::max(r.right, right);
        r.bottom = std::max(r.bottom, bottom);
    }

    ElementMap moved;
    // A first pass only looks for a reason to rebuild: a child that moves or one whose key is not
    // its uid. A group that already fits keeps its child map.
    bool anyMoved = false;
    for (const auto &entry : children) {
        const LayoutElementModel &c = *entry.value;
        const double x = (c.xPos + g.xPos) + -r.left;
        const double y = (c.yPos + g.yPos) + -r.top;
        if (x != c.xPos || y != c.yPos || !(entry.key == c.uid)) {
            anyMoved = true;
            break;
        }
    }
    LayoutElementModel result = g;
    if (anyMoved) {
        moved.reserve(children.size());
        for (const auto &entry : children) {
            const LayoutElementModel &c = *entry.value;
            // Has to stay the same expression as in the first pass; another order of operations
            // could round differently, and the two passes would disagree on which children move.
            const double x = (c.xPos + g.xPos) + -r.left;
            const double y = (c.yPos + g.yPos) + -r.top;
            // A child that stays in place is entered by its pointer, so only the moved ones are
            // copied.
            if (x == c.xPos && y == c.yPos) {
                moved.insertPtr(c.uid, entry.value);
                continue;
            }
            LayoutElementModel next = c;
            next.xPos = x;
            next.yPos = y;
            moved.insert(c.uid, std::move(next));
        }
        result.child = copyWithNewChildrenCollection(g.child, std::move(moved));
    } else if (const ElementMap *own = childrenOf(g.child);
               !own || !own->sharesStorageWith(children)) {
        // Nothing moved, but the children passed in may be another map than the group's own; they
        // are written only when the storage is not already shared.
        result.child = copyWithNewChildrenCollection(g.child, children);
    }
    result.xPos = r.left;
    result.yPos = r.top;
    result.width = r.right - r.left;
    result.height = r.bottom - r.top;
    return result;
}

// Positions inside a nested group are relative to that group, so the same two factors apply at
// every depth and are handed down unchanged.
LayoutElementModel copyWithScaledContent(const LayoutElementModel &element, double sx, double sy)
{
    LayoutElementModel result = element.copyWithScale(sx, sy);
    if (const auto *group = element.child.as<GroupElementModel>()) {
        ElementMap children;
        children.reserve(group->children.size());
        for (const auto &entry : group->children)
            children.insert(entry.key, copyWithScaledContent(*entry.value, sx, sy));
        result.child = copyWithNewChildrenCollection(element.child, std::move(children));
    }
    return result;
}

// Scales the children only. The element returned still has its old width and height, and the
// caller sets the new ones.
LayoutElementModel withChildrenScaledTo(const LayoutElementModel &element, double newWidth,
                                        double newHeight)
{
    const auto *group = element.child.as<GroupElementModel>();
    if (!group)
        return element;
    double sx = newWidth / element.width;
    double sy = newHeight / element.height;
    // A group of width 0 makes the division infinite or NaN. A factor of 1 then leaves the
    // children as they are on that axis instead of spreading the bad number through them.
    if (!std::isfinite(sx))
        sx = 1.0;
    if (!std::isfinite(sy))
        sy = 1.0;
    if (sx == 1.0 && sy == 1.0)
        return element;
    ElementMap children;
    children.reserve(group->children.size());
    for (const auto &entry : group->children)
        children.insert(entry.key, copyWithScaledContent(*entry.value, sx, sy));
    LayoutElementModel result = element;
    result.child = copyWithNewChildrenCollection(element.child, std::move(children));
    return result;
}

ElementRect getEncompassingRect(std::span<const LayoutElementModel> elements)
{
    return encompassing(elements);
}

// The view lets the map share the calculation above without copying its elements into a vector.
ElementRect getEncompassingRect(const ElementMap &elements)
{
    return encompassing(MapValues{elements});
}

ElementMap removeElements(const ElementMap &elements, std::span<const ElementRef> refs)
{
    ElementMap map = elements;
    for (const ElementRef &ref : refs) {
        if (ref.isEmpty())
            continue;
        if (ref.isRoot()) {
            map.erase(ref);
            continue;
        }
        const ElementRef parentRef = ref.parent();
        // Looked up in the map as changed so far: if an earlier ref already removed the parent or
        // this very element, the ref is skipped, whereas replaceAt would throw for a missing
        // top-level ancestor.
        const ElementMap::ValuePtr parent = retrieveLayoutElement(map, parentRef);
        if (!parent || !getChild(parent->child, ref))
            continue;
        map = replaceAt(map, parentRef,
                        [&](const LayoutElementModel &p) { return p.withRemovedChild(ref); });
    }
    // Tidying waits until every removal is done. If a group of two were tidied after losing the
    // first child, the second would take the group's ref, and the ref given for it would no longer
    // find it.
    return applyAncestorGroupReconcilations(map, refs);
}

ElementMap applyAncestorGroupReconcilations(const ElementMap &elements,
                                            std::span<const ElementRef> refs)
{
    // The parents that lost children, deepest first: a group collapsed into its only child
    // renames that child, so the groups inside it are tidied before it.
    std::vector<ElementRef> parents;
    std::unordered_set<ElementRef> seen;
    for (const ElementRef &ref : refs) {
        const ElementRef parentRef = ref.parent();
        // Top-level elements have no parent to tidy, and a parent shared by several refs is listed
        // once.
        if (parentRef.isNotEmpty() && seen.insert(parentRef).second)
            parents.push_back(parentRef);
    }
    // Sorted by the number of segments, largest first; the stable sort keeps parents of equal
    // depth in the order of the refs.
    std::stable_sort(parents.begin(), parents.end(), [](const ElementRef &a, const ElementRef &b) {
        return a.segments() > b.segments();
    });

    ElementMap map = elements;
    std::unordered_set<ElementRef> done;
    for (const ElementRef &parentRef : parents)
        tidyGroup(map, parentRef, done);
    return map;
}

// Falls back to the top level when parentId is empty, names nothing or names an element without
// children, so the caller always gets a scope; the parent pointer tells which one it is.
ElementScope resolveScope(const ElementMap &elements, const ElementRef &parentId)
{
    if (parentId.isNotEmpty()) {
        if (ElementMap::ValuePtr parent = retrieveLayoutElement(elements, parentId)) {
            if (const ElementMap *children = childrenOf(parent->child))
                return ElementScope{parent, *children};
        }
    }
    return ElementScope{nullptr, elements};
}

// The new scope replaces the children entirely, so it has to hold those that stay as well as the
// changed ones. At the top level it is the result itself; otherwise updateElements writes the
// parent and refits it together with the groups above.
ElementMap writeScope(const ElementMap &elements, const ElementScope &scope, ElementMap newScope)
{
    if (scope.isTopLevel())
        return newScope;
    LayoutElementModel parent = *scope.parent;
    parent.child = copyWithNewChildrenCollection(parent.child, std::move(newScope));
    return updateElements(elements, parent);
}

ElementMap replaceExisting(const ElementMap &scope, const ElementMap &changes)
{
    ElementMap result = scope;
    for (const auto &entry : changes) {
        // Changes whose key is not in the scope are dropped, so this can replace elements but not
        // add any.
        if (result.contains(entry.key))
            result.insertPtr(entry.key, entry.value);
    }
    return result;
}

} // namespace tavrel
