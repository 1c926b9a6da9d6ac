/*
 * Answers questions about the selected elements for the property panels: what a selection holds
 * once its groups are opened, which element a ref leads to, and how a number reads in a field.
 */
#include "app/screens/editor/properties/element_property_helpers.h"

#include "app/utils/element_tree.h"

#include <cmath>
#include <numbers>

namespace tavrel {

std::vector<LayoutElementModel> flattenChildren(const std::vector<LayoutElementModel> &elements)
{
    std::vector<LayoutElementModel> flat;
    flat.reserve(elements.size());
    for (const LayoutElementModel &element : elements) {
        if (const auto *group = element.child.as<GroupElementModel>()) {
            // The children are copied, so the result does not depend on the group. One element and
            // a group of three give four entries; an empty group adds none.
            for (const auto &entry : group->children)
                flat.push_back(*entry.value);
        } else {
            flat.push_back(element);
        }
    }
    return flat;
}

ElementMap::ValuePtr getElement(const SlideModel *slide, const ElementRef &ref)
{
    if (!slide)
        return nullptr;
    return retrieveLayoutElement(slide->elements, ref);
}

namespace property_numbers {

QString wholeNumber(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return {};
    // std::round takes halves away from zero; adding 0.0 turns -0 into 0.
    return QString::number(std::round(*value) + 0.0, 'f', 0);
}

QString degrees(std::optional<double> radians)
{
    if (!radians || *radians == 0.0)
        return QStringLiteral("0");
    // Half a pi gives "90". An angle of 0.001 is about 0.06 degrees and comes out as "0".
    return wholeNumber(*radians * 180.0 / std::numbers::pi);
}

} // namespace property_numbers

} // namespace tavrel
