#pragma once

#include "core/elements/element_map.h"
#include "core/elements/property_update_contracts.h"
#include "core/enum-converters/element_enums.h"
#include "core/models/json_fields.h"

#include <concepts>
#include <functional>
#include <string>

namespace tavrel {

// Children of both kinds: keyed by their full path (the parent's path, then their own id), equal
// to their uid, in stacking order (first drawn at the back).

// Elements kept where they are, relative to the group's top-left corner, and moved, scaled and
// stacked as one (word "group"). Whether a group is left out for a cut track is the renderer's
// rule.
struct GroupElementModel
{
    static constexpr PropertyUpdateContractSet kPropertyUpdateContracts{};
    static constexpr bool kCanConditionallyRender = true;

    ElementMap children{};

    Json toMap() const;
    static GroupElementModel fromMap(const Json &map);

    friend bool operator==(const GroupElementModel &, const GroupElementModel &);
};

// Elements laid out in rows or columns that may wrap into several runs (word "container"). The
// items keep their own size; their positions are not used for drawing.
struct ContainerElementModel
{
    static constexpr PropertyUpdateContractSet kPropertyUpdateContracts{
        PropertyUpdateContracts::container};
    static constexpr bool kCanConditionallyRender = false;

    MainAxisAlignment mainAxisAlignment = MainAxisAlignment::spaceEvenly;
    CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::center;
    RunAlignment runAlignment = RunAlignment::spaceEvenly;
    bool wrapEnabled = true;
    Axis axis = Axis::horizontal;
    ElementMap children{};
    ContainerRunLoading runLoading = ContainerRunLoading::topOrLeftHeavy;

    Json toMap() const;
    static ContainerElementModel fromMap(const Json &map);

    friend bool operator==(const ContainerElementModel &, const ContainerElementModel &);
};

// The two kinds that hold children, and the child operations the element tree edits them with
// without knowing which of the two it has. Each returns a new content of the same kind with
// every other field unchanged.
template <class T>
concept MultiChildElementModel =
    std::same_as<T, GroupElementModel> || std::same_as<T, ContainerElementModel>;

// A new id for each copied element; getUid() when none is given.
using ElementIdSource = std::function<std::string()>;

// nullptr when ref is not a child.
template <MultiChildElementModel T>
const LayoutElementModel *getChild(const T &content, const ElementRef &ref)
{
    return content.children.find(ref);
}

// A ref that is not a child changes nothing.
template <MultiChildElementModel T> T withRemovedChild(const T &content, const ElementRef &ref);

// The entry under ref holds element, in the same place. Fails with std::invalid_argument when ref
// is not a child.
template <MultiChildElementModel T>
T copyWithUpdatedChild(const T &content, const ElementRef &ref, const LayoutElementModel &element);

// Exactly the given entries in the given order; children the map lacks are dropped.
template <MultiChildElementModel T>
T copyWithUpdatedChildren(const T &content, const ElementMap &children);

// Holds the given map itself as its children.
template <MultiChildElementModel T>
T copyWithNewChildrenCollection(const T &content, ElementMap children);

// Children and all elements below them re-keyed under newParent, level by level; ids stay the
// same, only the paths change.
template <MultiChildElementModel T>
T copyWithUpdatedParentId(const T &content, const ElementRef &newParent);

// Every element below gets a fresh id under parentId; the content copied from is unchanged.
template <MultiChildElementModel T>
T copy(const T &content, const ElementRef &parentId, const ElementIdSource &newId = {});

} // namespace tavrel
