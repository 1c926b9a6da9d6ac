/*
 * Turns the editor's view model into the models of the drawer's cards, and works out which
 * elements an edit applies to. buildDrawerCards() looks up the selected elements on the current
 * slide, flattens them, appends the container whose items are being edited, and lets one helper
 * per card fill in the common values and the callbacks. Property edits pass through CardEdit and
 * most other actions through callThenReturnFocus(), so the view model's callback runs before the
 * focus moves. drawerEditRefs() builds its lists with the same helpers as the cards, which keeps
 * the container card's edits on the elements it shows.
 */
#include "app/screens/editor/properties/drawer_cards.h"

#include "app/screens/editor/properties/element_property_helpers.h"

#include <optional>
#include <utility>

namespace tavrel {

namespace {

// Runs the view model's callback, then gives the focus back when asked to. All is taken by value
// first: the callback's dispatch applies the editor again, which replaces the card's closure
// that holds them while it still runs.
template <class Callback, class... Args>
void callThenReturnFocus(Callback callback, std::function<void()> returnFocus, Args... args)
{
    // The focus goes back even where there is no callback to run. An empty returnFocus, which
    // callers pass as nullptr, leaves the focus alone.
    if (callback)
        callback(args...);
    if (returnFocus)
        returnFocus();
}

// One property edit: the view model's callback, then the focus back to the canvas area.
struct CardEdit
{
    std::function<void(DrawerEditTargets, ElementProperty, const ElementPropertyValue &)> onEdit;
    std::function<void()> returnFocus;
    // Tells the receiver which list drawerEditRefs() should give. containerValues() changes it in
    // its own copy; the other cards keep selection.
    DrawerEditTargets targets = DrawerEditTargets::selection;

    void operator()(ElementProperty property, const ElementPropertyValue &value) const
    {
        // The template's parameters are plain values, so the callbacks, the property and the value
        // are all copied here and survive the replacement of this CardEdit during the call.
        callThenReturnFocus(onEdit, returnFocus, targets, property, value);
    }
};

// The view model's callback of no arguments, then the focus back when one is given.
std::function<void()> cardAction(const std::function<void()> &action,
                                 const std::function<void()> &returnFocus)
{
    return [action, returnFocus] { callThenReturnFocus(action, returnFocus); };
}

ElementPropertyValue drawerValue(ElementPropertyValue::Value value)
{
    return ElementPropertyValue{std::move(value)};
}

// Passes a field's text on as UTF-8 without reading it as a number, so an empty or half-typed
// entry reaches the view model's callback as it is.
ElementPropertyValue drawerText(const QString &text)
{
    return ElementPropertyValue::text(text.toStdString());
}

// Precondition: the element is a text, an actor or a track. The last case is dereferenced without
// a test, so any other kind would be a null dereference. The result refers to the element's own
// data; use it while the element lives.
const TextElementStyle &textStyleOf(const LayoutElementModel &element)
{
    if (const auto *text = element.child.as<TextElementModel>())
        return text->style;
    if (const auto *actor = element.child.as<ActorElementModel>())
        return actor->style;
    return element.child.as<TrackElementModel>()->style;
}

// The elements must already be filtered to Kind, since as<Kind>() is dereferenced without a test.
template <class Kind, class Project>
auto commonOfKind(const std::vector<LayoutElementModel> &elements, Project &&project)
{
    return commonValue(elements, [&](const LayoutElementModel &element) {
        return project(*element.child.as<Kind>());
    });
}

// Copies the elements in the order of the selection. A ref that getElement() does not find is
// skipped, so the result can be shorter than the selection, or empty.
std::vector<LayoutElementModel> selectedElementsOf(const SlideModel *slide,
                                                   const OrderedSet<ElementRef> &selected)
{
    std::vector<LayoutElementModel> elements;
    for (const ElementRef &ref : selected) {
        if (const ElementMap::ValuePtr element = getElement(slide, ref))
            elements.push_back(*element);
    }
    return elements;
}

// The open element when it is a container.
std::optional<LayoutElementModel> editedContainerOf(const SlideModel *slide,
                                                    const ElementRef &openElementId)
{
    const ElementMap::ValuePtr open = getElement(slide, openElementId);
    if (open && open->child.is<ContainerElementModel>())
        return *open;
    return std::nullopt;
}

// The open element is a container or lies inside one.
bool isInsideContainer(const SlideModel *slide, const ElementRef &openElementId)
{
    if (openElementId.isEmpty())
        return false;
    // Each segment of the ref is looked up on its own, so a container anywhere along the path
    // counts, not just the open element itself.
    for (const ElementRef &segment : openElementId.getSegments()) {
        const ElementMap::ValuePtr element = getElement(slide, segment);
        if (element && element->child.is<ContainerElementModel>())
            return true;
    }
    return false;
}

// flattenChildren of the selection; while the items of a container are edited the selection
// holds the items, and the container comes last, so its card shows and edits it.
std::vector<LayoutElementModel>
flatWithContainer(const std::vector<LayoutElementModel> &selected,
                  const std::optional<LayoutElementModel> &editedContainer)
{
    std::vector<LayoutElementModel> flat = flattenChildren(selected);
    if (editedContainer)
        flat.push_back(*editedContainer);
    return flat;
}

// Works on the selected elements as they are, not on the flattened list, so a selected group
// counts with its own size and position. The action closures hold copies of the elements or refs
// from the time of building and keep acting on those until the card is built again.
GeometryPropertiesViewModel geometryValues(const SlideEditorViewModel &vm,
                                           const std::vector<LayoutElementModel> &selected,
                                           const CardEdit &edit, const std::function<void()> &back)
{
    GeometryPropertiesViewModel geometry;
    geometry.width = commonValue(selected, [](const LayoutElementModel &e) { return e.width; });
    geometry.height = commonValue(selected, [](const LayoutElementModel &e) { return e.height; });
    geometry.xPos = commonValue(selected, [](const LayoutElementModel &e) { return e.xPos; });
    geometry.yPos = commonValue(selected, [](const LayoutElementModel &e) { return e.yPos; });
    geometry.rotation =
        commonValue(selected, [](const LayoutElementModel &e) { return e.rotation; });
    geometry.onFieldChanged = [edit](ElementProperty property, const QString &text) {
        edit(property, drawerText(text));
    };
    // Aligning is handed the whole elements, while distributing and moving below get only their
    // refs, and in the opposite argument order.
    geometry.onAlign = [onAlign = vm.onAlign, selected, back](ElementAlignmentAction action) {
        callThenReturnFocus(onAlign, back, selected, action);
    };
    geometry.onDistribute = [onDistribute = vm.onDistribute, refs = mapElementIds(selected),
                             back](ElementDistributeAction action) {
        callThenReturnFocus(onDistribute, back, action, refs);
    };
    geometry.onHardMove = [onHardMove = vm.onHardMove, refs = mapElementIds(selected),
                           back](ElementHardMoveAction action) {
        callThenReturnFocus(onHardMove, back, action, refs);
    };
    // Carries no refs: the receiver gets the action alone.
    geometry.onArrange = [onArrange = vm.onArrange, back](ElementArrangeAction action) {
        callThenReturnFocus(onArrange, back, action);
    };
    geometry.onGroup = cardAction(vm.onGroup, back);
    geometry.onUngroup = cardAction(vm.onUngroup, back);
    return geometry;
}

// Reads the layout shared by the containers in flat and binds the card's edits. The add-items and
// edit-items buttons act on a single container, the first one found.
ContainerPropertiesViewModel containerValues(const SlideEditorViewModel &vm,
                                             const std::vector<LayoutElementModel> &flat,
                                             const CardEdit &edit,
                                             const std::function<void()> &back)
{
    const std::vector<LayoutElementModel> containers =
        filterElementChilds<ContainerElementModel>(flat);
    std::optional<ElementRef> first;
    // flatWithContainer() puts the open container last, so it is the first here only when the
    // selection brings no container of its own.
    if (!containers.empty())
        first = containers.front().uid;
    ContainerPropertiesViewModel container;
    container.canEditItems = checkCanAllowChildrenEditing(flat);
    container.isContainerizing = vm.containerizingId.isNotEmpty();
    using C = ContainerElementModel;
    container.wrapEnabled = commonOfKind<C>(containers, [](const C &c) { return c.wrapEnabled; });
    container.mainAxisAlignment =
        commonOfKind<C>(containers, [](const C &c) { return c.mainAxisAlignment; });
    container.crossAxisAlignment =
        commonOfKind<C>(containers, [](const C &c) { return c.crossAxisAlignment; });
    container.runAlignment = commonOfKind<C>(containers, [](const C &c) { return c.runAlignment; });
    container.runLoading = commonOfKind<C>(containers, [](const C &c) { return c.runLoading; });
    container.axis = commonOfKind<C>(containers, [](const C &c) { return c.axis; });
    // A container whose items are being edited is not in the selection itself. With the default
    // targets these edits would miss it, so this copy asks for the flattened list with that
    // container added.
    CardEdit flatEdit = edit;
    flatEdit.targets = DrawerEditTargets::selectionWithContainers;
    container.onAxisChanged = [flatEdit](Axis axis) {
        flatEdit(ElementProperty::containerAxis, drawerValue(axis));
    };
    container.onMainAxisAlignmentChanged = [flatEdit](MainAxisAlignment alignment) {
        flatEdit(ElementProperty::containerMainAxisAlignment, drawerValue(alignment));
    };
    container.onCrossAxisAlignmentChanged = [flatEdit](CrossAxisAlignment alignment) {
        flatEdit(ElementProperty::containerCrossAxisAlignment, drawerValue(alignment));
    };
    container.onWrapChanged = [flatEdit](bool wrap) {
        flatEdit(ElementProperty::containerAllowWrap, ElementPropertyValue::flag(wrap));
    };
    container.onRunAlignmentChanged = [flatEdit](RunAlignment alignment) {
        flatEdit(ElementProperty::containerRunAlignment, drawerValue(alignment));
    };
    container.onRunLoadingChanged = [flatEdit](ContainerRunLoading loading) {
        flatEdit(ElementProperty::containerRunLoading, drawerValue(loading));
    };
    // Does nothing when there is no container. The focus is deliberately not returned here or in
    // onEditItems, unlike when adding is finished.
    container.onAddItems = [enter = vm.onEnterContainerizing, first] {
        if (first)
            callThenReturnFocus(enter, nullptr, *first);
    };
    container.onEditItems = [open = vm.onOpenElement, first] {
        if (first)
            callThenReturnFocus(open, nullptr, *first);
    };
    container.onFinishAddingItems = cardAction(vm.onExitContainerizing, back);
    return container;
}

// Reads the style values from the flattened list, while the edits name the selection itself, so a
// selected group is passed on as one ref.
TextStylePropertiesViewModel textStyleValues(const SlideEditorViewModel &vm,
                                             const std::vector<LayoutElementModel> &flat,
                                             const CardEdit &edit)
{
    const std::vector<LayoutElementModel> texts = filterElementChilds<TextElementModel>(flat);
    // Holds texts by reference, so it must stay local to this function and not be captured by the
    // callbacks below, which outlive it.
    auto textCommon = [&texts](auto project) {
        return commonValue(texts, [&](const LayoutElementModel &element) {
            return project(textStyleOf(element));
        });
    };
    using S = TextElementStyle;
    TextStylePropertiesViewModel text;
    text.fontFamily = textCommon([](const S &s) { return s.fontFamily; });
    text.fontSize = textCommon([](const S &s) { return s.fontSize; });
    text.bold = textCommon([](const S &s) { return s.bold; });
    text.italics = textCommon([](const S &s) { return s.italics; });
    text.underline = textCommon([](const S &s) { return s.underline; });
    text.color = textCommon([](const S &s) { return s.color; });
    text.alignment = textCommon([](const S &s) { return s.alignment; });
    text.shadowColor = textCommon([](const S &s) { return s.shadowColor; });
    text.shadowXOffset = textCommon([](const S &s) { return s.shadowXOffset; });
    text.shadowYOffset = textCommon([](const S &s) { return s.shadowYOffset; });
    text.shadowBlurRadius = textCommon([](const S &s) { return s.shadowBlurRadius; });
    text.requiredFonts = vm.requiredFonts;
    text.onFontFamilyChanged = [edit](const std::string &family) {
        edit(ElementProperty::fontFamily, ElementPropertyValue::text(family));
    };
    text.onFontSizeChanged = [edit](const QString &size) {
        edit(ElementProperty::fontSize, drawerText(size));
    };
    text.onFontStyleChanged = [edit](std::optional<bool> bold, std::optional<bool> italics,
                                     std::optional<bool> underline) {
        // One edit carries all three flags, and a mixed one (none) is sent as off: bold true,
        // italics none and underline false give {true, false, false}.
        const FontStylePropertyValue style{bold.value_or(false), italics.value_or(false),
                                           underline.value_or(false)};
        edit(ElementProperty::fontStyle, drawerValue(style));
    };
    text.onColorChanged = [edit](Argb color) {
        edit(ElementProperty::fontColor, ElementPropertyValue::color(color));
    };
    text.onAlignmentChanged = [edit](TextAlign alignment) {
        edit(ElementProperty::textAlignment, drawerValue(alignment));
    };
    // No focus return is given, so the focus stays wherever the font setup callback leaves it.
    text.onGoToFontSetup = cardAction(vm.onGoToFontSetup, nullptr);
    text.onShadowXOffsetChanged = [edit](const QString &offset) {
        edit(ElementProperty::shadowXOffset, drawerText(offset));
    };
    text.onShadowYOffsetChanged = [edit](const QString &offset) {
        edit(ElementProperty::shadowYOffset, drawerText(offset));
    };
    text.onShadowBlurRadiusChanged = [edit](const QString &radius) {
        edit(ElementProperty::shadowBlurRadius, drawerText(radius));
    };
    text.onShadowColorChanged = [edit](Argb color) {
        edit(ElementProperty::shadowColor, ElementPropertyValue::color(color));
    };
    return text;
}

// As with the text style, values come from the flattened list and edits go to the selection. Line
// weight travels as the typed text, the colours as values.
ShapePropertiesViewModel shapeValues(const std::vector<LayoutElementModel> &flat,
                                     const CardEdit &edit)
{
    const std::vector<LayoutElementModel> shapes = filterElementChilds<ShapeElementModel>(flat);
    using Sh = ShapeElementModel;
    ShapePropertiesViewModel shape;
    shape.fill = commonOfKind<Sh>(shapes, [](const Sh &s) { return s.fill; });
    shape.lineColor = commonOfKind<Sh>(shapes, [](const Sh &s) { return s.lineColor; });
    shape.lineWeight = commonOfKind<Sh>(shapes, [](const Sh &s) { return s.lineWeight; });
    shape.onFillChanged = [edit](Argb color) {
        edit(ElementProperty::fillColor, ElementPropertyValue::color(color));
    };
    shape.onLineColorChanged = [edit](Argb color) {
        edit(ElementProperty::lineColor, ElementPropertyValue::color(color));
    };
    shape.onLineWeightChanged = [edit](const QString &weight) {
        edit(ElementProperty::lineWeight, drawerText(weight));
    };
    return shape;
}

// Collects track refs and subtitle field ids in one pass over the flattened elements, then reduces
// each list to the single value its field shows.
TrackPropertiesViewModel trackValues(const SlideEditorViewModel &vm,
                                     const std::vector<LayoutElementModel> &flat,
                                     const CardEdit &edit)
{
    std::vector<TrackRef> trackRefs;
    std::vector<std::string> subtitleFieldIds;
    for (const LayoutElementModel &element : flat) {
        // An element without a track ref adds nothing to the list, so it does not count as one
        // that differs.
        if (const std::optional<TrackRef> ref = trackRefOf(element.child))
            trackRefs.push_back(*ref);
        if (const auto *actor = element.child.as<ActorElementModel>())
            subtitleFieldIds.push_back(actor->subtitleFieldId);
    }
    TrackPropertiesViewModel track;
    track.trackRef = reduceElementValues(trackRefs);
    track.subtitleFieldId = reduceElementValues(subtitleFieldIds);
    // Copies the fields in the order of the view model's map; the entries' pointers must not be
    // null.
    for (const auto &entry : vm.subtitleFields)
        track.subtitleFields.push_back(*entry.value);
    track.trackViewModels = vm.trackViewModels;
    // Depends on an actor being present, not on the ids agreeing: two actors with different
    // subtitle fields still show the control.
    track.showTextDisplay = !subtitleFieldIds.empty();
    track.onTrackChanged = [edit](const TrackRef &ref) {
        edit(ElementProperty::trackAssignment, drawerValue(ref));
    };
    track.onSubtitleFieldChanged = [edit](const std::string &fieldId) {
        edit(ElementProperty::subtitleFieldId, ElementPropertyValue::text(fieldId));
    };
    return track;
}

} // namespace

// Gathers what the elements allow to be edited, which decides the cards that are shown. A group
// counts through its children, nested groups by recursion, so a group of a text and a shape gives
// the contracts of both. A container is not opened: it gives its own contracts and not those of
// its items. No elements, or only empty groups, give an empty set.
PropertyUpdateContractSet
reducePropertyUpdateContracts(const std::vector<LayoutElementModel> &elements)
{
    PropertyUpdateContractSet contracts;
    for (const LayoutElementModel &element : elements) {
        if (const auto *group = element.child.as<GroupElementModel>()) {
            std::vector<LayoutElementModel> children;
            children.reserve(group->children.size());
            for (const auto &entry : group->children)
                children.push_back(*entry.value);
            contracts |= reducePropertyUpdateContracts(children);
        } else {
            contracts |= element.child.propertyUpdateContracts();
        }
    }
    return contracts;
}

bool checkCanAllowChildrenEditing(const std::vector<LayoutElementModel> &flat)
{
    const std::vector<LayoutElementModel> containers =
        filterElementChilds<ContainerElementModel>(flat);
    // The size is tested first, so front() is reached only when there is a container.
    return containers.size() == 1 &&
           !containers.front().child.as<ContainerElementModel>()->children.empty();
}

// Keeps the order and length of the input; duplicates are not removed.
std::vector<ElementRef> mapElementIds(const std::vector<LayoutElementModel> &elements)
{
    std::vector<ElementRef> refs;
    refs.reserve(elements.size());
    for (const LayoutElementModel &element : elements)
        refs.push_back(element.uid);
    return refs;
}

// Looks the elements up on the slide it is given, so refs that are no longer there drop out. With
// a plain item selected inside an open container C, selection gives just the item, and
// selectionWithContainers gives the item followed by C.
std::vector<ElementRef> drawerEditRefs(const SlideModel *slide,
                                       const OrderedSet<ElementRef> &selectedElementIds,
                                       const ElementRef &openElementId, DrawerEditTargets targets)
{
    const std::vector<LayoutElementModel> selected = selectedElementsOf(slide, selectedElementIds);
    if (targets == DrawerEditTargets::selection)
        return mapElementIds(selected);
    return mapElementIds(flatWithContainer(selected, editedContainerOf(slide, openElementId)));
}

// Builds all the cards whether or not they are to be shown; the shows... flags tell which ones
// are. The closures copy the callbacks and refs they need, so they do not depend on viewModel
// staying alive.
DrawerCards buildDrawerCards(const SlideEditorViewModel &viewModel,
                             const std::function<void()> &returnFocus)
{
    const SlideModel *slide = viewModel.slides.find(viewModel.selectedSlideId);
    DrawerCards cards;
    cards.selectedElements = selectedElementsOf(slide, viewModel.selectedElementIds);
    // An alias of the list just stored in cards, which therefore must not be changed while the
    // cards are being built.
    const std::vector<LayoutElementModel> &selected = cards.selectedElements;
    const std::optional<LayoutElementModel> editedContainer =
        editedContainerOf(slide, viewModel.openElementId);
    const std::vector<LayoutElementModel> flat = flatWithContainer(selected, editedContainer);
    const bool isContainerizing = viewModel.containerizingId.isNotEmpty();
    // Escape, a press on the background or a deletion leaves nothing for the element panel to
    // show; the slide's properties are shown instead of empty fields.
    cards.showsElementPanel =
        viewModel.drawerDisplay == SlideEditorDrawerDisplay::elementProperties &&
        (!selected.empty() || editedContainer || isContainerizing);

    const CardEdit edit{viewModel.onSelectionPropertyChanged, returnFocus,
                        DrawerEditTargets::selection};
    cards.geometry = geometryValues(viewModel, selected, edit, returnFocus);
    // Has to follow the line above, which assigns the whole geometry model and would reset the
    // flag.
    cards.geometry.isEditingAContainer = isInsideContainer(slide, viewModel.openElementId);
    cards.container = containerValues(viewModel, flat, edit, returnFocus);
    cards.textStyle = textStyleValues(viewModel, flat, edit);
    cards.shape = shapeValues(flat, edit);
    cards.track = trackValues(viewModel, flat, edit);

    // Taken from the selection and not from flat, as groups are opened by the function itself. The
    // open container is thus not included and is tested for separately.
    const PropertyUpdateContractSet contracts = reducePropertyUpdateContracts(selected);
    // While a container's items are edited the selection holds the items, whose contracts need not
    // include container; the second test keeps the card visible then.
    cards.showsContainer =
        contracts.contains(PropertyUpdateContracts::container) || editedContainer.has_value();
    cards.showsTextStyle = contracts.contains(PropertyUpdateContracts::textStyle);
    cards.showsShape = contracts.contains(PropertyUpdateContracts::shape);
    cards.showsTrack = contracts.contains(PropertyUpdateContracts::trackAssignment);
    return cards;
}

} // namespace tavrel
