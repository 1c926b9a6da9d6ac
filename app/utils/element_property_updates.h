#pragma once

#include "app/editor_types/editor_enums.h"
#include "app/editor_types/property_values.h"
#include "core/elements/element_map.h"
#include "core/elements/element_ref.h"
#include "core/elements/layout_element_model.h"

#include <optional>
#include <span>
#include <string_view>

namespace tavrel {

// One property edit of the property panels applied to elements. Geometry and padding apply to
// every element (xPos, yPos, width and height snapped to the 5-unit grid, rotation typed in
// degrees and stored in radians; a group resized rescales its children), text and style to the
// three text kinds, colours and line weight to shapes, settings to containers, tracks to the
// track-bound kinds; a group passes every other edit down to its children. A property that does
// not apply to an element's kind, or a value of another kind than the property takes, leaves
// the element as it is.
//
// Numbers arrive as the typed text. The geometry reads it leniently (no number counts as 0);
// font size, the shadow numbers and a group's new size read it strictly: no number there, or a
// missing value where one is needed, rejects the whole edit.

// The text as a decimal number ("12", "-3.5", "1e3", surrounding blanks allowed); none for
// anything else, infinities and NaN included.
std::optional<double> parseDecimalNumber(std::string_view text);

// The tree with the property applied to the elements at refs (refs that name nothing are
// skipped; every lookup sees the tree as given) and every enclosing group refitted; elements
// the edit does not change keep their pointer. nullopt when the edit is rejected.
std::optional<ElementMap> applyElementPropertyUpdates(const ElementMap &elements,
                                                      std::span<const ElementRef> refs,
                                                      ElementProperty property,
                                                      const ElementPropertyValue &value);

// One element with the property applied; nullopt when the edit is rejected. The element itself
// (equal) when nothing applies.
std::optional<LayoutElementModel> applyPropertyUpdate(const LayoutElementModel &element,
                                                      ElementProperty property,
                                                      const ElementPropertyValue &value);

} // namespace tavrel
