/*
 * Dispatches each operation on an element's content to the kind it holds. Names come from tables
 * indexed by the variant, while optional abilities such as contracts, conditional rendering or a
 * track are found at compile time by whether the kind declares the member. Operations on children
 * go through onChildren, which calls the overload for the concrete group or container and throws
 * for the other kinds. Contents are never changed in place: an operation returns either a new
 * content or the shared old one.
 */
#include "core/elements/layout_element_child.h"

#include "core/elements/element_json.h"
#include "core/elements/layout_element_model.h"

#include <nlohmann/json.hpp>

#include <array>
#include <stdexcept>

namespace tavrel {
namespace {

// In the order of the alternatives of ElementChildVariant.
constexpr std::array<std::string_view, std::variant_size_v<ElementChildVariant>> kWords{
    "text", "actor", "track", "shape", "image", "headshot", "group", "container", "blank"};
// Indexed like kWords: index 6 is "group" there and "GroupElementModel" here. A shorter list still
// compiles and leaves empty names at the end, so a new alternative needs an entry in both tables
// at the matching position.
constexpr std::array<std::string_view, std::variant_size_v<ElementChildVariant>> kKindNames{
    "TextElementModel",  "ActorElementModel",     "TrackElementModel",
    "ShapeElementModel", "ImageElementModel",     "HeadshotElementModel",
    "GroupElementModel", "ContainerElementModel", "BlankElementModel"};

// True when a kind declares the constant at all, whatever its value.
template <class Kind> constexpr bool kHasContracts = requires
{
    Kind::kPropertyUpdateContracts;
};

// Default contents share this one block, so creating them allocates no variant, and any two of
// them match by pointer. A content built from a BlankElementModel value gets its own block and is
// equal only by value.
const std::shared_ptr<const ElementChildVariant> &sharedBlank()
{
    static const auto blank =
        std::make_shared<const ElementChildVariant>(std::in_place_type<BlankElementModel>);
    return blank;
}

// Runs apply on the concrete group or container model and wraps its result as a content again.
// operation is only the name put into the error text, as in "withRemovedChild: a TextElementModel
// holds no children".
template <class Operation>
LayoutElementChild onChildren(const LayoutElementChild &child, std::string_view operation,
                              Operation &&apply)
{
    return child.visit([&](const auto &content) -> LayoutElementChild {
        using Kind = std::decay_t<decltype(content)>;
        // The visitor is compiled for every kind, so the choice must be made at compile time:
        // apply would not have a fitting overload for a text or a shape.
        if constexpr (MultiChildElementModel<Kind>) {
            return apply(content);
        } else {
            throw std::invalid_argument(std::string(operation) + ": a " +
                                        std::string(child.kindName()) + " holds no children");
        }
    });
}

} // namespace

LayoutElementChild::LayoutElementChild() : m_value(sharedBlank()) {}

std::string_view LayoutElementChild::elementType() const
{
    // The variant is const once built, so index() always names a real alternative.
    return kWords[m_value->index()];
}

std::string_view LayoutElementChild::kindName() const
{
    return kKindNames[m_value->index()];
}

PropertyUpdateContractSet LayoutElementChild::propertyUpdateContracts() const
{
    // Both branches must yield the same type, because std::visit requires one return type for all
    // alternatives.
    return visit([](const auto &content) {
        using Kind = std::decay_t<decltype(content)>;
        if constexpr (kHasContracts<Kind>)
            return Kind::kPropertyUpdateContracts;
        else
            return PropertyUpdateContractSet{};
    });
}

bool LayoutElementChild::canConditionallyRender() const
{
    return visit([](const auto &content) {
        using Kind = std::decay_t<decltype(content)>;
        // This only asks whether the constant exists; a kind that declares it as false still
        // returns false.
        if constexpr (requires { Kind::kCanConditionallyRender; })
            return Kind::kCanConditionallyRender;
        else
            return false;
    });
}

Json LayoutElementChild::toMap() const
{
    return visit([](const auto &content) { return content.toMap(); });
}

LayoutElementChild LayoutElementChild::fromMap(const Json *map)
{
    // Nesting is counted from this content, so depth starts at 0.
    return element_json::readChild(map, 0);
}

LayoutElementChild LayoutElementChild::copy(const std::optional<ElementRef> &parentId,
                                            const ElementIdSource &newId) const
{
    return visit([&](const auto &content) -> LayoutElementChild {
        using Kind = std::decay_t<decltype(content)>;
        if constexpr (MultiChildElementModel<Kind>) {
            // Only a missing value is refused. An empty ElementRef is a given parent and passes.
            if (!parentId) {
                throw std::invalid_argument(
                    "LayoutElementChild copy error. If Child implements MultiChildElementModel a "
                    "parentId MUST be provided to the copy method");
            }
            // Qualified because a plain copy would find this member function and not the free ones
            // for groups and containers.
            return tavrel::copy(content, *parentId, newId);
        } else {
            // Wrapping the model again allocates a new block, so the copy equals the original but
            // sharesContentWith is false.
            return content;
        }
    });
}

bool operator==(const LayoutElementChild &a, const LayoutElementChild &b)
{
    // The pointer test spares a deep comparison for unchanged copies. Otherwise the variants
    // compare, which is false at once for different kinds.
    return a.m_value == b.m_value || *a.m_value == *b.m_value;
}

std::optional<TrackRef> trackRefOf(const LayoutElementChild &child)
{
    return child.visit([](const auto &content) -> std::optional<TrackRef> {
        // Found by member name, so a kind that gains a trackRef is covered without a change here.
        if constexpr (requires { content.trackRef; })
            return content.trackRef;
        else
            return std::nullopt;
    });
}

LayoutElementChild copyWithText(const LayoutElementChild &child, const TextElementChanges &changes)
{
    return child.visit([&](const auto &content) -> LayoutElementChild {
        using Kind = std::decay_t<decltype(content)>;
        // Spelled out: every kind converts to LayoutElementChild, so a test for a callable
        // copyWithText would pick this very function for the other kinds.
        if constexpr (std::is_same_v<Kind, TextElementModel> ||
                      std::is_same_v<Kind, ActorElementModel> ||
                      std::is_same_v<Kind, TrackElementModel>)
            return copyWithText(content, changes);
        else
            return child;
    });
}

bool isMultiChild(const LayoutElementChild &child)
{
    return childrenOf(child) != nullptr;
}

// The pointer leads into the shared content, so it is valid only while some LayoutElementChild
// still holds that content. Kinds are listed by hand here, while onChildren uses the concept; a
// new kind with children has to be added here too.
const ElementMap *childrenOf(const LayoutElementChild &child)
{
    if (const auto *group = child.as<GroupElementModel>())
        return &group->children;
    if (const auto *container = child.as<ContainerElementModel>())
        return &container->children;
    return nullptr;
}

const LayoutElementModel *getChild(const LayoutElementChild &child, const ElementRef &ref)
{
    const ElementMap *children = childrenOf(child);
    return children ? children->find(ref) : nullptr;
}

LayoutElementChild withRemovedChild(const LayoutElementChild &child, const ElementRef &ref)
{
    // The inner call must find an overload for the concrete model. Without one, content would
    // convert back to LayoutElementChild and this function would call itself without end. The same
    // holds for the functions below.
    return onChildren(child, "withRemovedChild",
                      [&](const auto &content) { return withRemovedChild(content, ref); });
}

LayoutElementChild copyWithUpdatedChild(const LayoutElementChild &child, const ElementRef &ref,
                                        const LayoutElementModel &element)
{
    return onChildren(child, "copyWithUpdatedChild", [&](const auto &content) {
        return copyWithUpdatedChild(content, ref, element);
    });
}

LayoutElementChild copyWithUpdatedChildren(const LayoutElementChild &child,
                                           const ElementMap &children)
{
    return onChildren(child, "copyWithUpdatedChildren", [&](const auto &content) {
        return copyWithUpdatedChildren(content, children);
    });
}

LayoutElementChild copyWithNewChildrenCollection(const LayoutElementChild &child,
                                                 ElementMap children)
{
    return onChildren(child, "copyWithNewChildrenCollection", [&](const auto &content) {
        // Moving out of the captured children is sound because a visit calls the visitor once.
        return copyWithNewChildrenCollection(content, std::move(children));
    });
}

LayoutElementChild copyWithUpdatedParentId(const LayoutElementChild &child,
                                           const ElementRef &newParent)
{
    return onChildren(child, "copyWithUpdatedParentId", [&](const auto &content) {
        return copyWithUpdatedParentId(content, newParent);
    });
}

} // namespace tavrel
