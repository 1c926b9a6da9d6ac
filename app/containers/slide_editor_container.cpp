/*
 * Builds the slide editor's view model, including its toolbar, from one state and binds the editor
 * widget to the store. Data fields are taken at build time, while the callbacks look up the
 * current slide, selection or open element when they run and then dispatch an action. The
 * connector is captured by reference, so the editor that holds the callbacks is deleted before it.
 * The clock and file panels are given to the editor before the first refresh.
 */
#include "app/containers/slide_editor_container.h"

#include "app/effects/copy_buffer/copy_paste_actions.h"
#include "app/effects/editor/selection_actions.h"
#include "app/effects/editor/tool_slide_actions.h"
#include "app/effects/setup/preset_actions.h"
#include "app/screens/editor/properties/drawer_cards.h"
#include "app/screens/editor/slide_editor.h"
#include "app/store/config_editor/config_editor_actions.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/nav/nav_actions.h"
#include "app/store/replay_actions.h"
#include "app/store/selectors/cast_change_selectors.h"
#include "app/store/selectors/setup_selectors.h"
#include "app/store/selectors/slide_size_selectors.h"
#include "app/store/slides/slides_actions.h"
#include "core/models/get_uid.h"
#include "core/rendering/layout_block.h"

#include <QVBoxLayout>

#include <cmath>

namespace tavrel {

namespace {

using EditorConnector = Connector<SlideEditorViewModel>;

// The editor as it is when a callback runs, not when the view model was built.
const SlideEditorState &editorNow(const EditorConnector &connector)
{
    // Read this again in each callback instead of keeping the reference: a dispatch can replace
    // the state it points into. The callbacks below fill their action from it first and dispatch
    // afterwards.
    return *connector.store().state()->editorState;
}

// Collects the keys of the slide's own element map and does not descend into the elements, so a
// container counts as one entry. When the selected slide id matches no slide, the result is an
// empty set.
ElementRefSet topLevelRefsOfSelectedSlide(const AppState &state)
{
    ElementRefSet refs;
    const SlideModel *slide = state.slidesState->slides.find(state.editorState->selectedSlideId);
    if (!slide)
        return refs;
    for (const auto &entry : slide->elements)
        refs.insert(entry.key);
    return refs;
}

// True when the selected preset exists and there is a different one to combine it with. With
// presets a and b and a selected, the loop answers true at b. With a alone, or with a selected id
// that is not in the map, the answer is false.
bool canCombinePreset(const AppState &state)
{
    const PresetMap &presets = state.showState->presets;
    if (presets.size() <= 1)
        return false;
    const std::string &selected = state.configEditorState->selectedPresetId;
    if (!presets.contains(selected))
        return false;
    for (const auto &entry : presets) {
        // Compares the uid stored in the preset, not the map key, so two entries carrying the
        // selected uid would not count as a pair.
        if (entry.value->uid != selected)
            return true;
    }
    return false;
}

SlideEditorToolbarViewModel buildToolbarViewModel(const AppState &state, EditorConnector &connector,
                                                  const ViewContext &context)
{
    const SlideEditorState &editor = *state.editorState;
    SlideEditorToolbarViewModel viewModel;
    viewModel.selectedTool = editor.selectedTool;
    viewModel.selectedTrioTool = editor.selectedTrioTool;
    // The selected preset lives in the config editor's state, the same place the setup screen
    // reads it from, so choosing a preset in either screen changes it for both.
    viewModel.selectedPresetId = state.configEditorState->selectedPresetId;
    for (const auto &preset : state.showState->presets)
        viewModel.presets.push_back(*preset.value);
    viewModel.selectedSlideId = editor.selectedSlideId;
    viewModel.zoomPercent = editor.zoomPercent;
    viewModel.showGrid = editor.showGrid;
    viewModel.canCombinePreset = canCombinePreset(state);

    // The step is taken from the zoom at the time of the click. From 100 the first click asks for
    // 90 and a second for 80, even if the toolbar has not received a new view model in between.
    viewModel.onZoomOut = connector.dispatcher([&connector] {
        return SetZoomPercent{editorNow(connector).zoomPercent - 10, true};
    });
    viewModel.onZoomIn = connector.dispatcher([&connector] {
        return SetZoomPercent{editorNow(connector).zoomPercent + 10, true};
    });
    viewModel.onPresetSelected = [&connector](const std::string &presetId) {
        connector.dispatch(SelectPreset{presetId});
    };
    viewModel.onAddSlide = connector.dispatcher([] { return addNewSlide(); });
    viewModel.onToolSelected = [&connector](SlideEditorTool tool, TrioToolSelection trio) {
        connector.dispatch(selectTool(tool, trio));
    };
    // Negates the current value and not the one shown at build time, so two quick clicks bring the
    // grid back to where it was.
    viewModel.onToggleGrid = connector.dispatcher(
        [&connector] { return SetEditorShowGrid{!editorNow(connector).showGrid}; });
    // The one toolbar action that opens a dialog, hence the one that carries the focus context.
    viewModel.onCombinePresets =
        connector.dispatcher([context] { return showPresetCombinerDialog(context); });
    viewModel.onFitToWindow = connector.dispatcher([] { return fitSlideViewportToWindowSize(); });
    viewModel.onUndo = connector.dispatcher([] { return Undo{}; });
    viewModel.onRedo = connector.dispatcher([] { return Redo{}; });
    return viewModel;
}

} // namespace

SlideEditorViewModel buildSlideEditorViewModel(const AppState &state, EditorConnector &connector,
                                               std::function<void()> returnFocus)
{
    // Takes over returnFocus, which is empty or unspecified afterwards. The toolbar and the slide
    // deletion below use the context in its place.
    const ViewContext context{std::move(returnFocus)};
    const SlideEditorState &editor = *state.editorState;
    const ShowState &show = *state.showState;
    SlideEditorViewModel viewModel;
    // The size is in floating point and the view model takes whole numbers. llround goes to the
    // nearest one, with halves away from zero: 1079.4 becomes 1079 and 1079.5 becomes 1080. A
    // plain conversion would cut both to 1079.
    const QSizeF size = selectActualSlideSize(state);
    viewModel.slideWidth = std::llround(size.width());
    viewModel.slideHeight = std::llround(size.height());
    viewModel.trackViewModels = selectTrackViewModels(state);
    viewModel.slides = state.slidesState->slides;
    viewModel.tracks = show.tracks;
    viewModel.actors = show.actors;
    viewModel.trackRefsByName = show.trackRefsByName;
    viewModel.zoomPercent = editor.zoomPercent;
    viewModel.showGrid = editor.showGrid;
    viewModel.openElementId = editor.openElementId;
    viewModel.castChange = selectDisplayedCastChange(state);
    viewModel.selectedElementIds = editor.selectedElementIds;
    viewModel.selectedSlideId = editor.selectedSlideId;
    viewModel.toolbarViewModel = buildToolbarViewModel(state, connector, context);
    viewModel.selectedTool = editor.selectedTool;
    viewModel.drawerDisplay = editor.drawerDisplay;
    viewModel.containerizingId = editor.containerizingId;
    viewModel.requiredFonts = state.fileState->manifest.requiredFonts;
    viewModel.subtitleFields = show.subtitlesFields;

    viewModel.onSlideSelected = [&connector](const std::string &slideId) {
        connector.dispatch(SelectSlide{slideId});
    };
    viewModel.onSelectionChanged = [&connector](const ElementRefSet &ids) {
        connector.dispatch(selectElements(ids));
    };
    // The blocks carry no slide, so the one selected when the callback runs is added here.
    viewModel.onElementsChanged = [&connector](const LayoutBlockMap &blocks) {
        connector.dispatch(UpdateElementDimensions{editorNow(connector).selectedSlideId, blocks});
    };
    // The argument order changes on the way: the view gives the position first, the action takes
    // the tool first.
    viewModel.onPlaceElement = [&connector](double x, double y, SlideEditorTool tool,
                                            TrioToolSelection trio) {
        connector.dispatch(addElement(tool, trio, x, y));
    };
    viewModel.onElementPropertiesChanged = [&connector](const std::vector<ElementRef> &refs,
                                                        ElementProperty property,
                                                        const ElementPropertyValue &value) {
        connector.dispatch(
            UpdateElementProperties{refs, editorNow(connector).selectedSlideId, property, value});
    };
    // Takes a kind of target instead of references and has drawerEditRefs work out the elements
    // from the slide, the selection and the open element as they are now. The callback above is
    // for callers that already know their elements.
    viewModel.onSelectionPropertyChanged = [&connector](DrawerEditTargets targets,
                                                        ElementProperty property,
                                                        const ElementPropertyValue &value) {
        // Holding the pointer keeps this state alive to the end of the callback, so shown and
        // slide stay valid and describe the same moment.
        const AppStatePtr now = connector.store().state();
        const SlideEditorState &shown = *now->editorState;
        const SlideModel *slide = now->slidesState->slides.find(shown.selectedSlideId);
        connector.dispatch(UpdateElementProperties{
            drawerEditRefs(slide, shown.selectedElementIds, shown.openElementId, targets),
            shown.selectedSlideId, property, value});
    };
    viewModel.onAlign = [&connector](const std::vector<LayoutElementModel> &elements,
                                     ElementAlignmentAction action) {
        const SlideEditorState &now = editorNow(connector);
        connector.dispatch(AlignElements{now.selectedSlideId, elements, action, now.openElementId});
    };
    viewModel.onSlidePropertyChanged = [&connector](SlideProperty property,
                                                    const ElementPropertyValue &value) {
        connector.dispatch(
            updateSlideProperty(editorNow(connector).selectedSlideId, property, value));
    };
    viewModel.onSlidesReordered = [&connector](std::int64_t oldIndex, std::int64_t newIndex) {
        connector.dispatch(ReorderSlides{oldIndex, newIndex});
    };
    // A missing set and an empty set differ. With a and b selected, no set deletes a and b,
    // whereas an empty set is sent as it is and does not fall back to the selection.
    viewModel.onDelete = [&connector](const std::optional<ElementRefSet> &ids) {
        const SlideEditorState &now = editorNow(connector);
        connector.dispatch(
            DeleteElements{now.selectedSlideId, ids ? *ids : now.selectedElementIds});
    };
    viewModel.onCopy = connector.dispatcher([] { return copyElements(); });
    // The position is passed on as an optional, so the action can tell a paste at a point from one
    // without a point. Slide and open element are those of the moment of pasting.
    viewModel.onPaste = [&connector](const std::optional<QPointF> &position) {
        const SlideEditorState &now = editorNow(connector);
        connector.dispatch(pasteElements(now.selectedSlideId, now.openElementId, position));
    };
    // The group's reference is formed under the open element with a fresh id, so grouping inside
    // an opened container makes the group a child of that container. The open element is also sent
    // separately to go with the selection.
    viewModel.onGroup = [&connector] {
        const SlideEditorState &now = editorNow(connector);
        connector.dispatch(GroupElements{ElementRef::fromParent(now.openElementId, getUid()),
                                         now.selectedElementIds, now.selectedSlideId,
                                         now.openElementId});
    };
    viewModel.onUngroup = [&connector] {
        const SlideEditorState &now = editorNow(connector);
        connector.dispatch(ungroupElements(now.selectedSlideId, now.selectedElementIds));
    };
    viewModel.onOpenElement = [&connector](const ElementRef &ref) {
        connector.dispatch(openElementEditing(ref));
    };
    viewModel.onCloseElement = connector.dispatcher([] { return closeElementEditing(); });
    viewModel.onReorderContainerItems = [&connector](const ElementRef &item, std::int64_t oldIndex,
                                                     std::int64_t newIndex) {
        const SlideEditorState &now = editorNow(connector);
        connector.dispatch(ReorderContainerItems{now.selectedSlideId, now.openElementId, item,
                                                 oldIndex, newIndex});
    };
    // The container is named by the caller, while the elements that go with it are the current
    // selection.
    viewModel.onEnterContainerizing = [&connector](const ElementRef &container) {
        const SlideEditorState &now = editorNow(connector);
        connector.dispatch(
            enterContainerizationMode(container, now.selectedSlideId, now.selectedElementIds));
    };
    viewModel.onExitContainerizing =
        connector.dispatcher([] { return exitContainerizationMode(); });
    // Leads to the configuration page because that is where the setup screen places its fonts
    // manager.
    viewModel.onGoToFontSetup =
        connector.dispatcher([] { return GoToShowSetupPage{ShowSetupPage::configuration}; });
    viewModel.onDistribute = [&connector](ElementDistributeAction action,
                                          const std::vector<ElementRef> &refs) {
        const SlideEditorState &now = editorNow(connector);
        connector.dispatch(
            DistributeElements{now.selectedSlideId, action, refs, now.openElementId});
    };
    // Deletion receives the focus context as well as the slide id, so the keyboard focus can be
    // handed back to the editor.
    viewModel.onDeleteSlide = [&connector, context] {
        connector.dispatch(deleteSlide(editorNow(connector).selectedSlideId, context));
    };
    viewModel.onDuplicateSlide = connector.dispatcher([] { return duplicateSlide(); });
    viewModel.onUndo = connector.dispatcher([] { return Undo{}; });
    viewModel.onRedo = connector.dispatcher([] { return Redo{}; });
    // The set is computed at the moment of the call, so elements added since the last build are
    // included. It replaces the selection through the same action as a selection made in the
    // editor.
    viewModel.onSelectAll = [&connector] {
        connector.dispatch(selectElements(topLevelRefsOfSelectedSlide(*connector.store().state())));
    };
    // Copies the function, so it has to follow the assignment of onOpenElement; placed earlier, it
    // would copy an empty one.
    viewModel.onEditElement = viewModel.onOpenElement;
    viewModel.onHardMove = [&connector](ElementHardMoveAction action,
                                        const std::vector<ElementRef> &refs) {
        // The slide id, slide size and open element are all taken from this one state, so the move
        // is measured against the size that belongs to it.
        const AppStatePtr now = connector.store().state();
        connector.dispatch(HardMoveElements{action, refs, now->editorState->selectedSlideId,
                                            selectActualSlideSize(*now),
                                            now->editorState->openElementId});
    };
    viewModel.onArrange = [&connector](ElementArrangeAction action) {
        const SlideEditorState &now = editorNow(connector);
        connector.dispatch(ArrangeElements{action, now.selectedElementIds, now.selectedSlideId,
                                           now.openElementId});
    };
    // Fixed at build time, unlike the callbacks around it, so it changes with the next view model
    // after a copy.
    viewModel.hasCopiedElements = !state.copyBuffer->buffer.elements.empty();
    // Here the open element is the container the items leave, and the selection names the items.
    viewModel.onEvictFromContainer = [&connector] {
        const SlideEditorState &now = editorNow(connector);
        connector.dispatch(EvictItemsFromContainer{now.selectedSlideId, now.openElementId,
                                                   now.selectedElementIds});
    };
    viewModel.onAddSelectionToContainer = [&connector] {
        const SlideEditorState &now = editorNow(connector);
        connector.dispatch(addElementsToContainer(now.selectedSlideId, now.selectedElementIds));
    };
    viewModel.isChoosingContainer = editor.isChoosingContainer;
    viewModel.onCancelChoosing = connector.dispatcher([] { return CancelContainerChoosingMode{}; });
    // An alias like onEditElement, and likewise dependent on onCloseElement having been set above.
    viewModel.onFinishEditing = viewModel.onCloseElement;
    viewModel.onEscape = connector.dispatcher([] { return SlideEditorEscape{}; });
    viewModel.onClearBackgroundImage = [&connector] {
        connector.dispatch(clearBackgroundImage(editorNow(connector).selectedSlideId));
    };
    // The slide id comes with the text instead of from the current selection. If text opened on
    // slide 1 is committed after slide 2 has been selected, it is still written to slide 1.
    viewModel.onOpenTextCommitted = [&connector](const std::string &slideId, const ElementRef &ref,
                                                 const std::string &text) {
        connector.dispatch(UpdateElementProperties{
            {ref}, slideId, ElementProperty::text, ElementPropertyValue::text(text)});
    };
    return viewModel;
}

// The editor is created before the connector, following the order of the members, because the
// connector's callbacks use it both to obtain the focus returner and to apply the view model.
SlideEditorContainer::SlideEditorContainer(Store &store, const SlideImageSource *images,
                                           QWidget *parent)
    : QWidget(parent), m_editor(new SlideEditor(images, this)),
      m_connector(
          store, "SlideEditorContainer",
          [this](const AppState &state) {
              return buildSlideEditorViewModel(state, m_connector, m_editor->focusReturner());
          },
          [this](const SlideEditorViewModel &viewModel) { m_editor->apply(viewModel); })
{
    setObjectName(QStringLiteral("slideEditorContainer"));
    // Set ahead of the refresh below, so the editor has its services when the first view model
    // reaches it.
    m_editor->setClock(store.services().clock);
    m_editor->setFilePanels(store.services().filePanels);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    m_connector.refresh();
}

// The base class would delete the editor as a child only after the members are destroyed, which is
// after m_connector is gone. Deleting it here reverses that order, and since a deleted child
// leaves its parent's list, the base class does not delete it again.
SlideEditorContainer::~SlideEditorContainer()
{
    // Before the connector its callbacks dispatch through.
    delete m_editor;
}

} // namespace tavrel
