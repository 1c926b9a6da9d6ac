/*
 * Turns selection and container commands on the editor's canvas into store actions.
 * selectElementsTask is where the paths part: the editor state decides whether the ids become the
 * selection, join the container being filled, or name the container for elements that are waiting.
 * addElementsToContainerTask may itself end by entering the choosing mode, and a later click then
 * calls it again with the container given. The other tasks check their input where they need to
 * and dispatch one action.
 */
#include "app/effects/editor/selection_actions.h"

#include "app/store/app_state.h"
#include "app/store/common_actions.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/slides/slides_actions.h"
#include "app/store/store.h"
#include "app/utils/element_builders.h"
#include "app/utils/element_grouping.h"
#include "app/utils/element_tree.h"

#include <utility>
#include <vector>

namespace tavrel {

namespace {

// Null for an empty or unknown id. The pointer leads into the store's state, which a dispatch may
// replace, so callers copy what they need from it before they dispatch.
const SlideModel *selectableSlide(const Store &store, const std::string &slideId)
{
    if (slideId.empty())
        return nullptr;
    return store.state()->slidesState->slides.find(slideId);
}

const SlideModel *selectedSlide(const Store &store)
{
    return selectableSlide(store, store.state()->editorState->selectedSlideId);
}

bool isContainer(const LayoutElementModel &element)
{
    return element.child.is<ContainerElementModel>();
}

// Moves the clicked elements into the container being filled. Ids that are not top-level elements
// of the selected slide are left out, and so are containers, which keeps this path from putting
// one container inside another. When nothing is left, or the target is gone, no action is
// dispatched.
void handleContainerizingSelection(Store &store, const ElementRefSet &ids)
{
    const SlideEditorState &editor = *store.state()->editorState;
    const ElementRef target = editor.containerizingId;
    const SlideModel *slide = selectedSlide(store);
    if (!slide || target.isEmpty())
        return;
    std::vector<LayoutElementModel> added;
    for (const ElementRef &id : ids) {
        const LayoutElementModel *element = slide->elements.find(id);
        if (element && !isContainer(*element))
            added.push_back(*element);
    }
    if (added.empty())
        return;
    const LayoutElementModel *container = slide->elements.find(target);
    if (!container)
        return;
    ElementMap top = slide->elements;
    top.insert(target, addChildrenToContainer(*container, added));
    // Without this each added element would be on the slide twice, once at the top level and once
    // inside the container.
    for (const LayoutElementModel &element : added)
        top.erase(element.uid);
    SlideModel updated = *slide;
    updated.elements = std::move(top);
    store.dispatch(UpdateSlide{std::move(updated)});
}

Task<void> addElementsToContainerTask(Store &store, std::string slideId, ElementRefSet elementIds,
                                      std::optional<LayoutElementModel> given);

Task<void> handleContainerChoosingSelection(Store &store, const ElementRefSet &ids)
{
    // No element, or several, names no single container. Such a click is ignored and the choosing
    // mode stays on.
    if (ids.size() != 1)
        co_return;
    const SlideModel *slide = selectedSlide(store);
    if (!slide)
        co_return;
    ElementMap::ValuePtr clicked = retrieveLayoutElement(slide->elements, *ids.begin());
    std::optional<LayoutElementModel> container;
    if (clicked)
        container = *clicked;
    // The id and the waiting elements are copied out first, because the move dispatches and may
    // replace the state they are read from.
    const std::string slideId = slide->uid;
    const ElementRefSet waiting = store.state()->editorState->choosingContainerElementBuffer;
    Task<void> moving = addElementsToContainerTask(store, slideId, waiting, std::move(container));
    co_await std::move(moving);
    // Dispatched whether or not the call above moved anything, so a click on one element ends the
    // choosing mode even when it was not a usable container.
    store.dispatch(CancelContainerChoosingMode{});
}

Task<void> selectElementsTask(Store &store, ElementRefSet ids)
{
    if (store.state()->editorState->openElementId.isNotEmpty()) {
        const SlideModel *slide = selectedSlide(store);
        if (!slide)
            co_return;
        for (const ElementRef &id : ids) {
            if (slide->elements.contains(id)) {
                // One top-level id is enough to select the whole set, hence the break. The ids are
                // copied, not moved, because the branches below use them again.
                store.dispatch(SelectElements{ids});
                break;
            }
        }
    }
    // Read only now, since the dispatch above may have replaced the editor state. Filling a
    // container is tested first, so it wins if both modes are set.
    const SlideEditorState &editor = *store.state()->editorState;
    if (editor.containerizingId.isNotEmpty()) {
        handleContainerizingSelection(store, ids);
    } else if (editor.isChoosingContainer) {
        Task<void> choosing = handleContainerChoosingSelection(store, ids);
        co_await std::move(choosing);
    } else {
        store.dispatch(SelectElements{std::move(ids)});
    }
}

Task<void> addElementsToContainerTask(Store &store, std::string slideId, ElementRefSet elementIds,
                                      std::optional<LayoutElementModel> given)
{
    const SlideModel *slide = selectableSlide(store, slideId);
    if (!slide || elementIds.empty())
        co_return;
    // With a choice to make, the elements go out with EnterContainerChoosingMode and this task
    // ends; handleContainerChoosingSelection calls it again once the user has clicked a container.
    const ContainerResult match = findMatchingContainer(given, *slide);
    if (match.mustChoose) {
        store.dispatch(EnterContainerChoosingMode{std::move(elementIds)});
        co_return;
    }
    if (!match.container || !isContainer(*match.container))
        co_return;
    std::vector<LayoutElementModel> moved;
    // Going through the slide's own map keeps to top-level elements: an id that is nested or no
    // longer on the slide matches no entry. Containers are passed over, as in
    // handleContainerizingSelection.
    for (const auto &entry : slide->elements) {
        if (elementIds.contains(entry.key) && !isContainer(*entry.value))
            moved.push_back(*entry.value);
    }
    if (moved.empty())
        co_return;
    // The elements were gathered in the map's order; sorting hands them to the container by their
    // position instead.
    moved = sortElementsByPosition(moved);
    // Built from the elements really moved and not from elementIds, so that a skipped container is
    // not reported as moved.
    ElementRefSet movedRefs;
    for (const LayoutElementModel &element : moved)
        movedRefs.insert(element.uid);
    store.dispatch(MoveElementsToContainer{*slide, addChildrenToContainer(*match.container, moved),
                                           std::move(movedRefs)});
}

Task<void> openElementEditingTask(Store &store, ElementRef ref)
{
    const SlideModel *slide = selectedSlide(store);
    // An outdated ref is refused here, so that openElementId does not name something the selected
    // slide lacks.
    if (!slide || !retrieveLayoutElement(slide->elements, ref))
        co_return;
    store.dispatch(SetOpenElementId{ref, ElementRefSet{ref}});
}

Task<void> closeElementEditingTask(Store &store)
{
    // Copied by value, because the dispatch below clears the field it is read from.
    const ElementRef open = store.state()->editorState->openElementId;
    store.dispatch(SetOpenElementId{ElementRef(), ElementRefSet{open}});
    co_return;
}

Task<void> enterContainerizationTask(Store &store, ElementRef containerId, std::string slideId,
                                     ElementRefSet selection)
{
    if (slideId.empty() || containerId.isEmpty())
        co_return;
    // The container is the target, so it must not also be among the elements selected when the
    // mode starts.
    selection.erase(containerId);
    store.dispatch(EnterContainerizationMode{std::move(containerId), std::move(selection),
                                             std::move(slideId)});
}

Task<void> exitContainerizationTask(Store &store)
{
    store.dispatch(ExitContainerizationMode{});
    co_return;
}

Task<void> ungroupElementsTask(Store &store, std::string slideId, ElementRefSet selection)
{
    const SlideModel *slide = selectableSlide(store, slideId);
    // The editor's own selection has to be non-empty as well, although the elements to ungroup are
    // those passed in.
    if (!slide || slide->elements.empty() || store.state()->editorState->selectedElementIds.empty())
        co_return;
    const std::vector<ElementRef> refs(selection.begin(), selection.end());
    // The three arguments pick the tree helper; the action of the same name further down takes
    // two. The open element is passed along, and an empty result leaves the slide as it is.
    std::optional<UngroupResult> result =
        tavrel::ungroupElements(slide->elements, refs, store.state()->editorState->openElementId);
    if (!result)
        co_return;
    SlideModel updated = *slide;
    updated.elements = std::move(result->elements);
    ElementRefSet freed;
    for (const ElementRef &ref : result->newSelection)
        freed.insert(ref);
    // The new elements and the new selection travel in one action, so no state in between has a
    // selection of groups that are gone.
    store.dispatch(UngroupElements{std::move(updated), std::move(freed)});
}

} // namespace

AsyncAction selectElements(ElementRefSet ids)
{
    // The action keeps its ids and each run passes the task a copy, so running it again starts
    // from the same ids.
    return AsyncAction{"selectElements", [ids = std::move(ids)](Store &store) {
                           return selectElementsTask(store, ids);
                       }};
}

AsyncAction openElementEditing(ElementRef ref)
{
    return AsyncAction{"openElementEditing", [ref = std::move(ref)](Store &store) {
                           return openElementEditingTask(store, ref);
                       }};
}

AsyncAction closeElementEditing()
{
    return AsyncAction{"closeElementEditing",
                       [](Store &store) { return closeElementEditingTask(store); }};
}

AsyncAction enterContainerizationMode(ElementRef containerId, std::string slideId,
                                      ElementRefSet selection)
{
    return AsyncAction{"enterContainerizationMode",
                       [containerId = std::move(containerId), slideId = std::move(slideId),
                        selection = std::move(selection)](Store &store) {
                           return enterContainerizationTask(store, containerId, slideId, selection);
                       }};
}

AsyncAction exitContainerizationMode()
{
    return AsyncAction{"exitContainerizationMode",
                       [](Store &store) { return exitContainerizationTask(store); }};
}

AsyncAction addElementsToContainer(std::string slideId, ElementRefSet elementIds,
                                   std::optional<LayoutElementModel> container)
{
    return AsyncAction{"addElementsToContainer",
                       [slideId = std::move(slideId), elementIds = std::move(elementIds),
                        container = std::move(container)](Store &store) {
                           return addElementsToContainerTask(store, slideId, elementIds, container);
                       }};
}

AsyncAction ungroupElements(std::string slideId, ElementRefSet selection)
{
    return AsyncAction{"ungroupElements", [slideId = std::move(slideId),
                                           selection = std::move(selection)](Store &store) {
                           return ungroupElementsTask(store, slideId, selection);
                       }};
}

} // namespace tavrel
