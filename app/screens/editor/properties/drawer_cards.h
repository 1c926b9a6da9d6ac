#pragma once

#include "app/screens/editor/properties/container_properties.h"
#include "app/screens/editor/properties/geometry_properties.h"
#include "app/screens/editor/properties/shape_properties.h"
#include "app/screens/editor/properties/text_style_properties.h"
#include "app/screens/editor/properties/track_properties.h"
#include "app/view_models/slide_editor_view_model.h"
#include "core/elements/element_ref.h"
#include "core/elements/layout_element_model.h"
#include "core/elements/property_update_contracts.h"
#include "core/models/ordered_set.h"
#include "core/slides/slide_model.h"

#include <functional>
#include <vector>

namespace tavrel {

// What the element panel shows for one state of the editor: the five cards' values, which of
// them apply, and their edits already bound to the view model's callbacks.
struct DrawerCards
{
    // The selected elements of the selected slide that exist, in selection order.
    std::vector<LayoutElementModel> selectedElements;
    // The drawer is set to element properties and has something to show for them (a selection,
    // an open container, a container being filled); otherwise it shows the slide's properties.
    bool showsElementPanel = false;
    GeometryPropertiesViewModel geometry;
    ContainerPropertiesViewModel container;
    TextStylePropertiesViewModel textStyle;
    ShapePropertiesViewModel shape;
    TrackPropertiesViewModel track;
    bool showsContainer = false;
    bool showsTextStyle = false;
    bool showsShape = false;
    bool showsTrack = false;
};

// The cards for the view model. Each edit goes straight to the view model's callback; all but
// opening a container, entering the add-items mode and the font setup then call returnFocus.
DrawerCards buildDrawerCards(const SlideEditorViewModel &viewModel,
                             const std::function<void()> &returnFocus);

// The refs an edit of the drawer goes to, for the selection of the slide and the open element:
// the selected elements that exist, in selection order; with containers, the children of
// selected groups in their place and the open element last when it is a container.
std::vector<ElementRef> drawerEditRefs(const SlideModel *slide,
                                       const OrderedSet<ElementRef> &selectedElementIds,
                                       const ElementRef &openElementId, DrawerEditTargets targets);

// The union of the property groups of the elements; a group gives those of its children at every
// depth.
PropertyUpdateContractSet
reducePropertyUpdateContracts(const std::vector<LayoutElementModel> &elements);
// Exactly one of the elements is a container, and it holds at least one item.
bool checkCanAllowChildrenEditing(const std::vector<LayoutElementModel> &flat);
std::vector<ElementRef> mapElementIds(const std::vector<LayoutElementModel> &elements);

} // namespace tavrel
