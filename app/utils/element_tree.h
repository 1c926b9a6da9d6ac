#pragma once

#include "core/elements/element_map.h"
#include "core/elements/element_ref.h"
#include "core/elements/layout_element_model.h"

#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// The operations every edit of a slide's element tree goes through: finding an element by its
// path, writing changed elements back with every enclosing group refitted, and removing
// elements. All are pure: they return new maps that share every element they did not change,
// so an untouched element keeps its pointer (ElementMap::ptr) and only the maps on the path
// from the top level to a change are copied.
//
// A group's rectangle is always the bounding box of its children, whose positions are relative
// to the group's top-left corner. Containers lay out their items themselves and are never
// refitted. Rotation is ignored throughout: boxes are the unrotated ones.

// The rectangle spanned by elements' boxes, slide units.
struct ElementRect
{
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    double width() const { return right - left; }
    double height() const { return bottom - top; }

    friend bool operator==(const ElementRect &, const ElementRect &) = default;
};

// A ref that does not match the tree while the groups on its path are rebuilt.
class AncestorUpdateException : public std::runtime_error
{
public:
    // The element to update is not in the tree.
    static AncestorUpdateException invalidTargetId(const ElementRef &target);
    // An ancestor on the element's path is not in the tree.
    static AncestorUpdateException invalidParentId(const ElementRef &parent);
    // An ancestor's content holds no children.
    static AncestorUpdateException invalidElementType(std::string_view kindName,
                                                      const ElementRef &parent);

private:
    explicit AncestorUpdateException(const std::string &message) : std::runtime_error(message) {}
};

// A path that leads nowhere while an element is written along it.
class ElementPathError : public std::runtime_error
{
public:
    explicit ElementPathError(const std::string &message) : std::runtime_error(message) {}
};

// The element at ref, walking through the children of groups and containers segment by
// segment; nullptr for the empty ref, an empty tree or a path that leads nowhere. Never throws.
ElementMap::ValuePtr retrieveLayoutElement(const ElementMap &elements, const ElementRef &ref);

using ElementReplace = std::function<LayoutElementModel(const LayoutElementModel &)>;

// The top-level element top (which contains ref) with the element at ref replaced, in its place,
// by replace(element). Throws ElementPathError when the path leads nowhere.
LayoutElementModel followPath(const ElementRef &ref, const LayoutElementModel &top,
                              const ElementReplace &replace);

// Every changed element written at its path (its uid), and every group that encloses it, the
// changed element itself included, refitted. A changed element whose top-level element is
// missing throws AncestorUpdateException::invalidTargetId; a path through a missing child
// throws ElementPathError.
ElementMap updateElements(const ElementMap &elements, std::span<const LayoutElementModel> updated);
ElementMap updateElements(const ElementMap &elements, const LayoutElementModel &updated);

using AncestorCallback =
    std::function<LayoutElementModel(const LayoutElementModel &element, bool isTarget)>;

// The top-level element containing ref, rebuilt from the inside out: callback sees the element
// at ref first (isTarget true), then each ancestor with its rebuilt child in place, and the
// top-level element last. Throws AncestorUpdateException when the path does not match the tree.
LayoutElementModel updateElementThenAncestors(const ElementMap &elements, const ElementRef &ref,
                                              const AncestorCallback &callback);

// updateElementThenAncestors refitting every group on the path, the element at ref included.
LayoutElementModel reconcileAncestorGroups(const ElementMap &elements, const ElementRef &ref);

// The group element g with its rectangle set to the bounds of children (positions relative to
// g) and the children re-offset, so that no child moves on the slide. Children that keep their
// place keep their pointer; when none moves, the map itself is shared.
LayoutElementModel fitGroupToChildren(const LayoutElementModel &g, const ElementMap &children);

// The element's box scaled by (sx, sy) and, for a group, every element inside it alike (their
// positions relative to the group too), so the group stays the bounds of its children. A
// container's items keep their size: the container lays them out.
LayoutElementModel copyWithScaledContent(const LayoutElementModel &element, double sx, double sy);

// A group's children scaled by the ratio of newSize to its current size (a ratio that is not
// finite counts as 1), as when the group is resized; other elements are returned as they are.
LayoutElementModel withChildrenScaledTo(const LayoutElementModel &element, double newWidth,
                                        double newHeight);

// The zero rectangle for no elements.
ElementRect getEncompassingRect(std::span<const LayoutElementModel> elements);
ElementRect getEncompassingRect(const ElementMap &elements);

// The tree without the elements at refs, wherever they lie. A group left empty is removed, a
// group left with one child is replaced by that child (which takes the group's ref and place),
// any other group is refitted, and so is every group above them. Refs that name nothing change
// nothing.
ElementMap removeElements(const ElementMap &elements, std::span<const ElementRef> refs);

// The tidying step of removeElements, for the parents of refs.
ElementMap applyAncestorGroupReconcilations(const ElementMap &elements,
                                            std::span<const ElementRef> refs);

// The elements of one level that an operation works on: the children of the group or container
// at parentId, or the slide's top level when there is no such element (the empty parentId, a
// missing element or one without children).
struct ElementScope
{
    // The open group or container, or nullptr for the top level.
    ElementMap::ValuePtr parent;
    ElementMap elements;

    bool isTopLevel() const { return parent == nullptr; }
};

ElementScope resolveScope(const ElementMap &elements, const ElementRef &parentId);

// The top-level map after the scope's elements became newScope: the top level itself, or the
// parent with newScope as its whole children collection, written back with updateElements.
ElementMap writeScope(const ElementMap &elements, const ElementScope &scope, ElementMap newScope);

// A copy of scope in which each entry of changes replaces the entry of the same key in its
// place; changes for keys the scope lacks are dropped, so an edit never adds an element.
ElementMap replaceExisting(const ElementMap &scope, const ElementMap &changes);

} // namespace tavrel
