/*
 * Resolves sets of element refs against the selected slide's element tree and returns the hits as
 * a map that shares them with the state.
 */
#include "app/store/selectors/element_selectors.h"

#include "app/store/app_state.h"
#include "app/utils/element_tree.h"
#include "core/elements/layout_element_model.h"

namespace tavrel {

ElementMap selectElements(const AppState &state, const ElementRefSet &ids)
{
    const SlideModel *slide = state.slidesState->slides.find(state.editorState->selectedSlideId);
    if (!slide)
        return {};
    ElementMap found;
    // The key is the element's own uid, so a ref that resolves to null adds nothing.
    for (const ElementRef &ref : ids) {
        // The element is shared, not copied.
        if (ElementMap::ValuePtr element = retrieveLayoutElement(slide->elements, ref))
            found.insertPtr(element->uid, element);
    }
    return found;
}

ElementMap selectSelectedElements(const AppState &state)
{
    return selectElements(state, state.editorState->selectedElementIds);
}

} // namespace tavrel
