#include "app/store/editor/slide_editor_state_reducer.h"

#include "app/store/common_actions.h"
#include "app/store/config_editor/config_editor_actions.h"
#include "app/store/editor/editor_actions.h"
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

void applySelection(Editor &e, const SelectElements &action)
{
    const ElementRefSet &refs = action.elementIds;
    const bool keepOpen = e.openElementId.isNotEmpty() && !refs.empty() &&
                          std::ranges::all_of(refs, [&](const ElementRef &ref) {
                              return ref.isDecendentOf(e.openElementId);
                          });
    e.selectedElementIds = refs;
    e.drawerDisplay = SlideEditorDrawerDisplay::elementProperties;
    if (!keepOpen)
        e.openElementId = ElementRef();
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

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
    return std::clamp<std::int64_t>(value, kMinZoomPercent, kMaxZoomPercent);
}

// The next editor; the given one for an action the editor does not react to.
SlideEditorStatePtr reduce(const SlideEditorStatePtr &state, const Action &action)
{
    const auto edit = [&](auto &&change) { return copyWith(state, change); };

    if (action.is<CreateNewShowFile>() || action.is<ImportShowData>())
        return SlideEditorState::initial();

    if (const auto *a = action.as<SelectSlide>()) {
        return edit([&](Editor &e) {
            e.selectedSlideId = a->slideId;
            e.selectedElementIds = {};
            e.drawerDisplay = SlideEditorDrawerDisplay::slideProperties;
            e.openElementId = ElementRef();
            endContainerModes(e);
        });
    }
    if (const auto *a = action.as<SetEditorShowGrid>())
        return edit([&](Editor &e) { e.showGrid = a->showGrid; });
    if (const auto *a = action.as<SetZoomPercent>())
        return edit([&](Editor &e) { e.zoomPercent = nextZoom(e.zoomPercent, *a); });
    if (const auto *a = action.as<SelectTool>()) {
        return edit([&](Editor &e) {
            e.selectedTool = a->tool;
            e.selectedTrioTool = a->trioSelection;
            e.drawerDisplay = SlideEditorDrawerDisplay::elementProperties;
            endContainerModes(e);
        });
    }
    if (const auto *a = action.as<SelectElements>())
        return edit([&](Editor &e) { applySelection(e, *a); });
    if (const auto *a = action.as<SetOpenElementId>()) {
        return edit([&](Editor &e) {
            e.openElementId = a->openElementId;
            e.selectedElementIds = a->selectedElementIds;
        });
    }
    if (action.is<SlideEditorEscape>()) {
        return edit([&](Editor &e) {
            e.openElementId = ElementRef();
            e.selectedElementIds = {};
            endContainerModes(e);
            e.selectedTool = SlideEditorTool::pointer;
        });
    }
    if (action.is<SelectPreset>())
        return edit(endContainerModes);
    if (const auto *a = action.as<EnterContainerizationMode>()) {
        return edit([&](Editor &e) {
            e.containerizingId = a->containerId;
            e.selectedElementIds = {};
            e.isChoosingContainer = false;
        });
    }
    if (action.is<ExitContainerizationMode>()) {
        if (state->containerizingId.isEmpty())
            return state;
        return edit([&](Editor &e) {
            e.selectedElementIds = singleRef(e.containerizingId);
            e.containerizingId = ElementRef();
        });
    }
    if (const auto *a = action.as<EnterContainerChoosingMode>()) {
        return edit([&](Editor &e) {
            e.isChoosingContainer = true;
            e.choosingContainerElementBuffer = a->elementIds;
            e.containerizingId = ElementRef();
            e.selectedElementIds = {};
            e.openElementId = ElementRef();
        });
    }
    if (action.is<CancelContainerChoosingMode>()) {
        return edit([&](Editor &e) {
            e.isChoosingContainer = false;
            e.choosingContainerElementBuffer = {};
        });
    }
    if (const auto *a = action.as<AddElement>()) {
        return edit([&](Editor &e) {
            e.selectedTool = SlideEditorTool::pointer;
            e.selectedElementIds = singleRef(a->element.uid);
            e.drawerDisplay = SlideEditorDrawerDisplay::elementProperties;
            endContainerModes(e);
        });
    }
    if (const auto *a = action.as<Batch_AddAndSelectElements>())
        return edit([&](Editor &e) { applySelection(e, a->selectElements); });
    if (const auto *a = action.as<DeleteElements>()) {
        if (a->elementIds.empty())
            return state;
        return edit([&](Editor &e) {
            e.selectedElementIds = {};
            e.containerizingId = ElementRef();
        });
    }
    if (const auto *a = action.as<GroupElements>()) {
        if (a->elementIds.empty())
            return state;
        return edit([&](Editor &e) {
            e.selectedElementIds = singleRef(a->groupId);
            endContainerModes(e);
        });
    }
    if (const auto *a = action.as<UngroupElements>()) {
        if (a->newSelection.empty())
            return state;
        return edit([&](Editor &e) {
            e.selectedElementIds = a->newSelection;
            endContainerModes(e);
        });
    }
    if (const auto *a = action.as<EvictItemsFromContainer>()) {
        if (a->elementIds.empty())
            return state;
        return edit([&](Editor &e) {
            ElementRefSet remaining;
            for (const ElementRef &ref : e.selectedElementIds) {
                if (!a->elementIds.contains(ref))
                    remaining.insert(ref);
            }
            e.selectedElementIds = std::move(remaining);
        });
    }
    if (const auto *a = action.as<MoveElementsToContainer>())
        return edit([&](Editor &e) { e.selectedElementIds = singleRef(a->container.uid); });
    if (const auto *a = action.as<AddNewSlide>())
        return edit([&](Editor &e) { e.selectedSlideId = a->slide.uid; });
    if (const auto *a = action.as<DeleteSlide>()) {
        if (a->slideId != state->selectedSlideId)
            return state;
        return edit([&](Editor &e) {
            e.selectedSlideId.clear();
            e.selectedElementIds = {};
            e.selectedTool = SlideEditorTool::pointer;
            e.drawerDisplay = SlideEditorDrawerDisplay::slideProperties;
            endContainerModes(e);
        });
    }
    return state;
}

} // namespace

SlideEditorStatePtr slideEditorStateReducer(const SlideEditorStatePtr &state, const Action &action)
{
    SlideEditorStatePtr next = reduce(state, action);
    // A row that ends up changing nothing keeps the slice's identity.
    if (next != state && sameContent(*next, *state))
        return state;
    return next;
}

} // namespace tavrel
