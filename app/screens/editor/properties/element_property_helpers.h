#pragma once

#include "core/elements/element_map.h"
#include "core/elements/element_ref.h"
#include "core/elements/layout_element_model.h"
#include "core/slides/slide_model.h"

#include <QString>

#include <optional>
#include <type_traits>
#include <vector>

namespace tavrel {

// For each element in order: the element itself, or for a group its direct children in their
// stacking order (one level only: a group inside a group stays a group).
std::vector<LayoutElementModel> flattenChildren(const std::vector<LayoutElementModel> &elements);

// The elements whose content is of kind Kind, in order. Artist-name and role-name elements count
// as text elements.
template <ElementKind Kind>
std::vector<LayoutElementModel> filterElementChilds(const std::vector<LayoutElementModel> &elements)
{
    std::vector<LayoutElementModel> kept;
    for (const LayoutElementModel &element : elements) {
        bool matches = element.child.is<Kind>();
        if constexpr (std::is_same_v<Kind, TextElementModel>)
            matches = matches || element.child.is<ActorElementModel>() ||
                      element.child.is<TrackElementModel>();
        if (matches)
            kept.push_back(element);
    }
    return kept;
}

// None for no values; the first value when every value equals it; otherwise none.
template <class T> std::optional<T> reduceElementValues(const std::vector<T> &values)
{
    if (values.empty())
        return std::nullopt;
    for (const T &value : values) {
        if (!(value == values.front()))
            return std::nullopt;
    }
    return values.front();
}

// The common value of project(element) over the elements (none when they differ or there are
// none).
template <class Project>
auto commonValue(const std::vector<LayoutElementModel> &elements, Project &&project)
    -> std::optional<std::decay_t<decltype(project(elements.front()))>>
{
    using T = std::decay_t<decltype(project(elements.front()))>;
    std::vector<T> values;
    values.reserve(elements.size());
    for (const LayoutElementModel &element : elements)
        values.push_back(project(element));
    return reduceElementValues(values);
}

// The element at ref in the slide (through groups and containers); none without a slide or when
// the path leads nowhere.
ElementMap::ValuePtr getElement(const SlideModel *slide, const ElementRef &ref);

// The forms the panels show numbers in.
namespace property_numbers {

// Rounded to a whole number, halves away from zero ("48" for 47.5, "-3" for -2.5); "" for none.
QString wholeNumber(std::optional<double> value);
// Radians as whole degrees; "0" for none or 0.
QString degrees(std::optional<double> radians);

} // namespace property_numbers

} // namespace tavrel
