#pragma once

#include "core/elements/multi_child_element_models.h"
#include "core/elements/property_update_contracts.h"
#include "core/elements/simple_element_models.h"
#include "core/elements/text_element_models.h"
#include "core/models/json_fields.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace tavrel {

using ElementChildVariant =
    std::variant<TextElementModel, ActorElementModel, TrackElementModel, ShapeElementModel,
                 ImageElementModel, HeadshotElementModel, GroupElementModel, ContainerElementModel,
                 BlankElementModel>;

namespace detail {
template <class T, class Variant> struct IsAlternative : std::false_type
{
};
template <class T, class... Kinds>
struct IsAlternative<T, std::variant<Kinds...>>
    : std::bool_constant<(std::is_same_v<T, Kinds> || ...)>
{
};
} // namespace detail

// One of the nine content kinds.
template <class T>
concept ElementKind = detail::IsAlternative<T, ElementChildVariant>::value;

// The content of a layout element: one of the nine kinds. An immutable value that shares its
// content between copies, so copying an element costs two reference counts; a default one is the
// blank content.
class LayoutElementChild
{
public:
    LayoutElementChild();
    template <ElementKind Kind>
    LayoutElementChild(Kind kind)
        : m_value(std::make_shared<const ElementChildVariant>(std::in_place_type<Kind>,
                                                              std::move(kind)))
    {}

    const ElementChildVariant &value() const { return *m_value; }
    template <ElementKind Kind> const Kind *as() const { return std::get_if<Kind>(m_value.get()); }
    template <ElementKind Kind> bool is() const { return std::holds_alternative<Kind>(*m_value); }
    template <class Visitor> decltype(auto) visit(Visitor &&visitor) const
    {
        return std::visit(std::forward<Visitor>(visitor), *m_value);
    }

    // The word stored under "elementType": "text", "actor", ..., "blank".
    std::string_view elementType() const;
    // The kind's class name, "TextElementModel", for diagnostics.
    std::string_view kindName() const;

    PropertyUpdateContractSet propertyUpdateContracts() const;
    bool canConditionallyRender() const;

    // The content object, its "elementType" word first.
    Json toMap() const;
    // No object (nullptr or null) gives the blank content. Fails with JsonReadError on a missing or
    // unknown "elementType" and on any key of the wrong type, with EnumConversionError on an
    // unknown enumeration word.
    static LayoutElementChild fromMap(const Json *map);

    // An independent copy. A group or container needs parentId, under which every element below
    // gets a fresh id; without one it fails with std::invalid_argument.
    LayoutElementChild copy(const std::optional<ElementRef> &parentId = std::nullopt,
                            const ElementIdSource &newId = {}) const;

    // The kind's class name.
    std::string toString() const { return std::string(kindName()); }

    // True when both hold the very same content, as an unchanged copy does.
    bool sharesContentWith(const LayoutElementChild &other) const
    {
        return m_value == other.m_value;
    }

    friend bool operator==(const LayoutElementChild &a, const LayoutElementChild &b);

private:
    std::shared_ptr<const ElementChildVariant> m_value;
};

// TrackAssignmentInterface: the track of an artist-name, track-name or headshot content; none for
// the other kinds.
std::optional<TrackRef> trackRefOf(const LayoutElementChild &child);

// The copyWith of the three text kinds, by kind; other contents are returned as they are.
LayoutElementChild copyWithText(const LayoutElementChild &child, const TextElementChanges &changes);

// MultiChildElementModel over any content: nullptr or false for the kinds without children.
bool isMultiChild(const LayoutElementChild &child);
const ElementMap *childrenOf(const LayoutElementChild &child);
const LayoutElementModel *getChild(const LayoutElementChild &child, const ElementRef &ref);

// The child operations of a group or container content (see multi_child_element_models.h). They
// fail with std::invalid_argument for a content without children.
LayoutElementChild withRemovedChild(const LayoutElementChild &child, const ElementRef &ref);
LayoutElementChild copyWithUpdatedChild(const LayoutElementChild &child, const ElementRef &ref,
                                        const LayoutElementModel &element);
LayoutElementChild copyWithUpdatedChildren(const LayoutElementChild &child,
                                           const ElementMap &children);
LayoutElementChild copyWithNewChildrenCollection(const LayoutElementChild &child,
                                                 ElementMap children);
LayoutElementChild copyWithUpdatedParentId(const LayoutElementChild &child,
                                           const ElementRef &newParent);

} // namespace tavrel
