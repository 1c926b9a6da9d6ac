/*
 * Reads and writes group and container contents and edits their children by value. The edits build
 * a new content and leave the given one alone; those that replace the whole map end in
 * copyWithNewChildrenCollection. Re-keying and copying walk the tree recursively through each
 * element's content, so a nested group is handled before the loop moves on to its next sibling.
 * The templates are defined here and instantiated at the end for the two kinds.
 */
#include "core/elements/multi_child_element_models.h"

#include "core/elements/element_json.h"
#include "core/elements/layout_element_model.h"
#include "core/enum-converters/enum_converters.h"
#include "core/models/get_uid.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace tavrel {

using element_json::put;

// Defaulted here and not in the header, because comparing children involves LayoutElementModel,
// which is a complete type in this file but not included by the header.
bool operator==(const GroupElementModel &, const GroupElementModel &) = default;
bool operator==(const ContainerElementModel &, const ContainerElementModel &) = default;

Json GroupElementModel::toMap() const
{
    Json map = element_json::newObject(2);
    put(map, "elementType", "group");
    put(map, "children", element_json::writeChildren(children));
    return map;
}

GroupElementModel GroupElementModel::fromMap(const Json &map)
{
    // Reading from outside starts at nesting depth 0. Nested content has to enter through
    // readGroup with its own depth, or the count would start over.
    return element_json::readGroup(map, 0);
}

Json ContainerElementModel::toMap() const
{
    // The number equals the count of keys put below, as in the group's toMap; keep the two in step
    // when a key is added.
    Json map = element_json::newObject(8);
    put(map, "elementType", "container");
    put(map, "axis", writeAxis(axis));
    put(map, "mainAxisAlignment", convertMainAxisAlignment(mainAxisAlignment));
    put(map, "crossAxisAlignment", convertCrossAxisAlignment(crossAxisAlignment));
    put(map, "runAlignment", convertRunAlignment(runAlignment));
    put(map, "wrapEnabled", wrapEnabled);
    put(map, "children", element_json::writeChildren(children));
    put(map, "runLoading", writeContainerRunLoading(runLoading));
    return map;
}

ContainerElementModel ContainerElementModel::fromMap(const Json &map)
{
    return element_json::readContainer(map, 0);
}

namespace element_json {

GroupElementModel readGroup(const Json &map, int depth)
{
    // The depth is passed on as received; it is not raised at this level.
    return GroupElementModel{readChildren(map, depth)};
}

ContainerElementModel readContainer(const Json &map, int depth)
{
    ContainerElementModel content;
    // The three alignments and the axis have no fallback here, so the member initializers do not
    // stand in for missing keys. Only wrapEnabled (true) and runLoading ("topOrLeftHeavy") are
    // given one.
    content.mainAxisAlignment = parseMainAxisAlignment(json::requireText(map, "mainAxisAlignment"));
    content.crossAxisAlignment =
        parseCrossAxisAlignment(json::requireText(map, "crossAxisAlignment"));
    content.runAlignment = parseRunAlignment(json::requireText(map, "runAlignment"));
    content.wrapEnabled = json::readBool(map, "wrapEnabled", true);
    content.axis = parseAxis(json::requireText(map, "axis"));
    content.children = readChildren(map, depth);
    content.runLoading =
        parseContainerRunLoading(json::readText(map, "runLoading", "topOrLeftHeavy"));
    return content;
}

} // namespace element_json

template <MultiChildElementModel T> T withRemovedChild(const T &content, const ElementRef &ref)
{
    T next = content;
    next.children.erase(ref);
    return next;
}

template <MultiChildElementModel T>
T copyWithUpdatedChild(const T &content, const ElementRef &ref, const LayoutElementModel &element)
{
    // Without this check, insert would add an unknown ref as a new child. The element's own uid is
    // not compared with ref, so the caller must pass one whose uid equals ref to keep key and uid
    // the same.
    if (!content.children.contains(ref))
        throw std::invalid_argument("copyWithUpdatedChild: " + ref.path() + " is not a child");
    T next = content;
    next.children.insert(ref, element);
    return next;
}

template <MultiChildElementModel T>
T copyWithUpdatedChildren(const T &content, const ElementMap &children)
{
    return copyWithNewChildrenCollection(content, children);
}

template <MultiChildElementModel T>
T copyWithNewChildrenCollection(const T &content, ElementMap children)
{
    // The map arrives by value, so a caller that moves its map in avoids a second copy.
    T next = content;
    next.children = std::move(children);
    return next;
}

// Rebuilds the map instead of editing it, since the keys themselves change. Child a of group g,
// re-keyed under h, ends up as a under h with its box and content kept. Entries are inserted in
// the old order, which is the stacking order.
template <MultiChildElementModel T>
T copyWithUpdatedParentId(const T &content, const ElementRef &newParent)
{
    ElementMap children;
    children.reserve(content.children.size());
    for (const auto &entry : content.children) {
        const LayoutElementModel &old = *entry.value;
        const ElementRef newRef = ElementRef::fromParent(newParent, old.uid.lastSegment());
        LayoutElementModel moved = old;
        // The uid and the key below must come from the same newRef.
        moved.uid = newRef;
        if (isMultiChild(old.child))
            moved.child = copyWithUpdatedParentId(old.child, newRef);
        // Elements further down hang under this element's new path, so the recursion above gets
        // newRef and not newParent.
        children.insert(newRef, std::move(moved));
    }
    return copyWithNewChildrenCollection(content, std::move(children));
}

template <MultiChildElementModel T>
T copy(const T &content, const ElementRef &parentId, const ElementIdSource &newId)
{
    ElementMap children;
    children.reserve(content.children.size());
    for (const auto &entry : content.children) {
        // An empty std::function tests false and would throw if called, hence the choice. newId
        // must give different ids to siblings, or two of them would share one key.
        const ElementRef newRef = parentId.withSuffix(newId ? newId() : getUid());
        // The element's copy sets its uid to newRef and calls back into this function for nested
        // content with the same newId. Ids are therefore drawn depth first: an element, everything
        // below it, then its next sibling.
        children.insert(newRef, entry.value->copy(newRef, newId));
    }
    return copyWithNewChildrenCollection(content, std::move(children));
}

// Other source files see only the declarations and link against these instantiations. A new child
// operation needs a line here, and a new kind needs a use of the macro below.
#define TAVREL_INSTANTIATE_CHILD_OPERATIONS(T)                                                     \
    template T withRemovedChild(const T &, const ElementRef &);                                    \
    template T copyWithUpdatedChild(const T &, const ElementRef &, const LayoutElementModel &);    \
    template T copyWithUpdatedChildren(const T &, const ElementMap &);                             \
    template T copyWithNewChildrenCollection(const T &, ElementMap);                               \
    template T copyWithUpdatedParentId(const T &, const ElementRef &);                             \
    template T copy(const T &, const ElementRef &, const ElementIdSource &);

TAVREL_INSTANTIATE_CHILD_OPERATIONS(GroupElementModel)
TAVREL_INSTANTIATE_CHILD_OPERATIONS(ContainerElementModel)

#undef TAVREL_INSTANTIATE_CHILD_OPERATIONS

} // namespace tavrel
