/*
 * Computes the next slide editor state, both for the editor's own actions and for slide and
 * element actions that affect what is selected. A table picks the handler, which edits a copy made
 * by the editor's copyWith; the reducer then compares contents and returns the old pointer if
 * nothing differs. Handlers can therefore set fields without testing for a change. The two
 * container modes exclude each other: entering one ends the other.
 */
#include "app/store/editor/slide_editor_state_reducer.h"

#include "app/store/common_actions.h"
#include "app/store/config_editor/config_editor_actions.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/reducer_table.h"
#include "app/store/slides/slides_actions.h"

#include <algorithm>
#include <cstdint>

namespace tavrel {

namespace {

using Editor = SlideEditorState;

ElementRefSet singleRef(const ElementRef &ref)
{
    ElementRefSet set;
    set.insert(ref);
    return set;
}

// Selection order matters (copying keeps it), so sets are compared member by member in order.
bool sameInOrder(const ElementRefSet &a, const ElementRefSet &b)
{
    return std::ranges::equal(a, b);
}

// Has to cover every field of the state. With a field missing here, the reducer would take a
// change to that field alone for no change and discard it.
bool sameContent(const Editor &a, const Editor &b)
{
    return a.selectedTool == b.selectedTool && a.selectedTrioTool == b.selectedTrioTool &&
           a.selectedSlideId == b.selectedSlideId && a.containerizingId == b.containerizingId &&
           a.isChoosingContainer == b.isChoosingContainer &&
           sameInOrder(a.choosingContainerElementBuffer, b.choosingContainerElementBuffer) &&
           sameInOrder(a.selectedElementIds, b.selectedElementIds) &&
           a.openElementId == b.openElementId && a.zoomPercent == b.zoomPercent &&
           a.showGrid == b.showGrid && a.drawerDisplay == b.drawerDisplay &&
           a.openContainerItemId == b.openContainerItemId;
}

// The buffer of the choose mode keeps its content.
void endContainerModes(Editor &e)
{
    e.containerizingId = ElementRef();
    e.isChoosingContainer = false;
}

// Shared by plain selection and by the action that adds and selects in one step, so both treat the
// open element alike.
void applySelection(Editor &e, const SelectElements &action)
{
    const ElementRefSet &refs = action.elementIds;
    // all_of is true for an empty range, so the separate test for an empty selection is what
    // closes the open element in that case.
    const bool keepOpen = e.openElementId.isNotEmpty() && !refs.empty() &&
                          std::ranges::all_of(refs, [&](const ElementRef &ref) {
                              return ref.isDecendentOf(e.openElementId);
                          });
    e.selectedElementIds = refs;
    e.drawerDisplay = SlideEditorDrawerDisplay::elementProperties;
    if (!keepOpen)
        e.openElementId = ElementRef();
}

// Rounds toward minus infinity, whereas C++ division truncates toward zero. With a remainder and
// differing signs the quotient is one too high: -15 / 10 gives -1, and the result is -2. b must
// not be 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Uses ceil(x) = -floor(-x): for 101 and 10, floorDiv(-101, 10) is -11, so the result is 11.
// Negating a cannot overflow here because nextZoom limits it to 1000 either way.
std::int64_t ceilDiv(std::int64_t a, std::int64_t b)
{
    return -floorDiv(-a, b);
}

std::int64_t nextZoom(std::int64_t current, const SetZoomPercent &action)
{
    // Far outside the clamp either way, so the steps below cannot overflow and every result
    // (and the direction of the move) stays what it would be for the given number.
    const std::int64_t percent = std::clamp<std::int64_t>(action.percent, -1000, 1000);
    std::int64_t value = percent;
    if (action.stepped) {
        // Land on a multiple of ten in the direction of the move.
        value = current < percent ? floorDiv(percent, 10) * 10 : ceilDiv(percent, 10) * 10;
    }
    // Clamping comes last, so rounding cannot leave the range. Both limits are multiples of ten,
    // so a stepped result remains one.
    return std::clamp<std::int64_t>(value, kMinZoomPercent, kMaxZoomPercent);
}

using EditorPtr = SlideEditorStatePtr;

// A new or imported show starts with a fresh editor.
template <class T> EditorPtr editorReset(const EditorPtr &, const T &)
{
    // Zoom and grid are reset too, to 100 and off, along with the selection and the tool.
    return SlideEditorState::initial();
}

// Tool, zoom and grid carry over to the newly selected slide.
EditorPtr editorSelectSlide(const EditorPtr &state, const SelectSlide &a)
{
    return copyWith(state, [&](Editor &e) {
        e.selectedSlideId = a.slideId;
        e.selectedElementIds = {};
        e.drawerDisplay = SlideEditorDrawerDisplay::slideProperties;
        e.openElementId = ElementRef();
        endContainerModes(e);
    });
}

EditorPtr editorSetShowGrid(const EditorPtr &state, const SetEditorShowGrid &a)
{
    return copyWith(state, [&](Editor &e) { e.showGrid = a.showGrid; });
}

EditorPtr editorSetZoom(const EditorPtr &state, const SetZoomPercent &a)
{
    return copyWith(state, [&](Editor &e) { e.zoomPercent = nextZoom(e.zoomPercent, a); });
}

EditorPtr editorSelectTool(const EditorPtr &state, const SelectTool &a)
{
    return copyWith(state, [&](Editor &e) {
        e.selectedTool = a.tool;
        e.selectedTrioTool = a.trioSelection;
        e.drawerDisplay = SlideEditorDrawerDisplay::elementProperties;
        endContainerModes(e);
    });
}

EditorPtr editorSelectElements(const EditorPtr &state, const SelectElements &a)
{
    return copyWith(state, [&](Editor &e) { applySelection(e, a); });
}

// Stores both values as given. Unlike applySelection, it does not check that the selection
// descends from the open element, and it leaves the drawer alone.
EditorPtr editorSetOpenElement(const EditorPtr &state, const SetOpenElementId &a)
{
    return copyWith(state, [&](Editor &e) {
        e.openElementId = a.openElementId;
        e.selectedElementIds = a.selectedElementIds;
    });
}

// Leaves the open element, the selection, the modes and the tool in a single step; the slide and
// the drawer display stay.
EditorPtr editorEscape(const EditorPtr &state, const SlideEditorEscape &)
{
    return copyWith(state, [&](Editor &e) {
        e.openElementId = ElementRef();
        e.selectedElementIds = {};
        endContainerModes(e);
        e.selectedTool = SlideEditorTool::pointer;
    });
}

// Outside both modes the edited copy equals the old state, and the reducer returns the old
// pointer.
EditorPtr editorSelectPreset(const EditorPtr &state, const SelectPreset &)
{
    return copyWith(state, endContainerModes);
}

EditorPtr editorEnterContainerization(const EditorPtr &state, const EnterContainerizationMode &a)
{
    return copyWith(state, [&](Editor &e) {
        e.containerizingId = a.containerId;
        e.selectedElementIds = {};
        e.isChoosingContainer = false;
    });
}

EditorPtr editorExitContainerization(const EditorPtr &state, const ExitContainerizationMode &)
{
    // Without this test, the edit below would replace the selection with a set holding an empty
    // reference.
    if (state->containerizingId.isEmpty())
        return state;
    return copyWith(state, [&](Editor &e) {
        // The container just left becomes the selection, so this must run before its id is
        // cleared.
        e.selectedElementIds = singleRef(e.containerizingId);
        e.containerizingId = ElementRef();
    });
}

EditorPtr editorEnterChoosing(const EditorPtr &state, const EnterContainerChoosingMode &a)
{
    return copyWith(state, [&](Editor &e) {
        e.isChoosingContainer = true;
        // The elements wait here while the selection is emptied, so the buffer is what remembers
        // them during the choice.
        e.choosingContainerElementBuffer = a.elementIds;
        e.containerizingId = ElementRef();
        e.selectedElementIds = {};
        e.openElementId = ElementRef();
    });
}

// Empties the buffer as well, which endContainerModes does not do. The selection cleared on
// entering the mode is not restored.
EditorPtr editorCancelChoosing(const EditorPtr &state, const CancelContainerChoosingMode &)
{
    return copyWith(state, [&](Editor &e) {
        e.isChoosingContainer = false;
        e.choosingContainerElementBuffer = {};
    });
}

EditorPtr editorAddElement(const EditorPtr &state, const AddElement &a)
{
    return copyWith(state, [&](Editor &e) {
        e.selectedTool = SlideEditorTool::pointer;
        e.selectedElementIds = singleRef(a.element.uid);
        e.drawerDisplay = SlideEditorDrawerDisplay::elementProperties;
        endContainerModes(e);
    });
}

EditorPtr editorAddAndSelect(const EditorPtr &state, const Batch_AddAndSelectElements &a)
{
    return copyWith(state, [&](Editor &e) { applySelection(e, a.selectElements); });
}

// Drops the whole selection, even when only some of the selected elements are deleted. An empty
// deletion leaves it alone.
EditorPtr editorDeleteElements(const EditorPtr &state, const DeleteElements &a)
{
    if (a.elementIds.empty())
        return state;
    return copyWith(state, [&](Editor &e) {
        e.selectedElementIds = {};
        e.containerizingId = ElementRef();
    });
}

EditorPtr editorGroupElements(const EditorPtr &state, const GroupElements &a)
{
    if (a.elementIds.empty())
        return state;
    return copyWith(state, [&](Editor &e) {
        e.selectedElementIds = singleRef(a.groupId);
        endContainerModes(e);
    });
}

EditorPtr editorUngroupElements(const EditorPtr &state, const UngroupElements &a)
{
    // The test looks at the selection to be set: with nothing to select afterwards, the current
    // selection and modes stay.
    if (a.newSelection.empty())
        return state;
    return copyWith(state, [&](Editor &e) {
        e.selectedElementIds = a.newSelection;
        endContainerModes(e);
    });
}

EditorPtr editorEvictItems(const EditorPtr &state, const EvictItemsFromContainer &a)
{
    if (a.elementIds.empty())
        return state;
    return copyWith(state, [&](Editor &e) {
        // Built by walking the old selection, so the remaining elements keep their order: a, b, c
        // without b becomes a, c.
        ElementRefSet remaining;
        for (const ElementRef &ref : e.selectedElementIds) {
            if (!a.elementIds.contains(ref))
                remaining.insert(ref);
        }
        e.selectedElementIds = std::move(remaining);
    });
}

EditorPtr editorMoveToContainer(const EditorPtr &state, const MoveElementsToContainer &a)
{
    return copyWith(state, [&](Editor &e) { e.selectedElementIds = singleRef(a.container.uid); });
}

EditorPtr editorAddNewSlide(const EditorPtr &state, const AddNewSlide &a)
{
    return copyWith(state, [&](Editor &e) { e.selectedSlideId = a.slide.uid; });
}

EditorPtr editorDeleteSlide(const EditorPtr &state, const DeleteSlide &a)
{
    // Deleting a slide other than the selected one does not disturb the editor.
    if (a.slideId != state->selectedSlideId)
        return state;
    return copyWith(state, [&](Editor &e) {
        // No neighbouring slide is picked here; none is selected until another action sets one.
        e.selectedSlideId.clear();
        e.selectedElementIds = {};
        e.selectedTool = SlideEditorTool::pointer;
        e.drawerDisplay = SlideEditorDrawerDisplay::slideProperties;
        endContainerModes(e);
    });
}

using EditorHandlers = ReducerTable<EditorPtr>;

// Built once, on the first call. An editor action takes effect only with an entry here, so a new
// handler must be added to the list.
const EditorHandlers &editorHandlers()
{
    static const EditorHandlers table{
        EditorHandlers::on<CreateNewShowFile, editorReset<CreateNewShowFile>>(),
        EditorHandlers::on<ImportShowData, editorReset<ImportShowData>>(),
        EditorHandlers::on<SelectSlide, editorSelectSlide>(),
        EditorHandlers::on<SetEditorShowGrid, editorSetShowGrid>(),
        EditorHandlers::on<SetZoomPercent, editorSetZoom>(),
        EditorHandlers::on<SelectTool, editorSelectTool>(),
        EditorHandlers::on<SelectElements, editorSelectElements>(),
        EditorHandlers::on<SetOpenElementId, editorSetOpenElement>(),
        EditorHandlers::on<SlideEditorEscape, editorEscape>(),
        EditorHandlers::on<SelectPreset, editorSelectPreset>(),
        EditorHandlers::on<EnterContainerizationMode, editorEnterContainerization>(),
        EditorHandlers::on<ExitContainerizationMode, editorExitContainerization>(),
        EditorHandlers::on<EnterContainerChoosingMode, editorEnterChoosing>(),
        EditorHandlers::on<CancelContainerChoosingMode, editorCancelChoosing>(),
        EditorHandlers::on<AddElement, editorAddElement>(),
        EditorHandlers::on<Batch_AddAndSelectElements, editorAddAndSelect>(),
        EditorHandlers::on<DeleteElements, editorDeleteElements>(),
        EditorHandlers::on<GroupElements, editorGroupElements>(),
        EditorHandlers::on<UngroupElements, editorUngroupElements>(),
        EditorHandlers::on<EvictItemsFromContainer, editorEvictItems>(),
        EditorHandlers::on<MoveElementsToContainer, editorMoveToContainer>(),
        EditorHandlers::on<AddNewSlide, editorAddNewSlide>(),
        EditorHandlers::on<DeleteSlide, editorDeleteSlide>(),
    };
    return table;
}

} // namespace

SlideEditorStatePtr slideEditorStateReducer(const SlideEditorStatePtr &state, const Action &action)
{
    // A handler may return the given pointer itself; the comparison of contents is then skipped.
    SlideEditorStatePtr next = editorHandlers().reduce(state, action);
    // A handler that ends up changing nothing keeps the slice's identity.
    if (next != state && sameContent(*next, *state))
        return state;
    return next;
}

} // namespace tavrel
