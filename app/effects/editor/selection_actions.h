#pragma once

#include "app/effects/async/async_action.h"
#include "app/store/element_ref_set.h"
#include "core/elements/element_ref.h"
#include "core/elements/layout_element_model.h"

#include <optional>
#include <string>

namespace tavrel {

// What is selected and what is open on the editor's canvas. Each reads the state when it runs.

// A new selection; while adding items to a container the clicked elements join it instead,
// and while choosing a container the clicked one receives the waiting elements.
AsyncAction selectElements(ElementRefSet ids);
// The group or container at ref is open, and it alone selected.
AsyncAction openElementEditing(ElementRef ref);
// Nothing is open; the element that was open is selected.
AsyncAction closeElementEditing();
AsyncAction enterContainerizationMode(ElementRef containerId, std::string slideId,
                                      ElementRefSet selection);
AsyncAction exitContainerizationMode();
// Moves the slide's top-level elements named into the container (the given one, or the slide's
// only one, or a new one); with several containers the user picks one first.
AsyncAction addElementsToContainer(std::string slideId, ElementRefSet elementIds,
                                   std::optional<LayoutElementModel> container = std::nullopt);
// The selected groups give way to their children, which become the selection.
AsyncAction ungroupElements(std::string slideId, ElementRefSet selection);

} // namespace tavrel
