/*
 * Fills the store's copy buffer from the selection and pastes fresh copies of it into a slide. A
 * paste builds all copies first, then either merges them into the parent and hands over the
 * rebuilt top-level element, or hands over the copies themselves. Either way one batch adds and
 * selects them, and the pointer tool is chosen afterwards.
 */
#include "app/effects/copy_buffer/copy_paste_actions.h"

#include "app/store/app_state.h"
#include "app/store/copy_buffer/copy_buffer_actions.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/selectors/element_selectors.h"
#include "app/store/slides/slides_actions.h"
#include "app/store/store.h"
#include "app/utils/element_builders.h"
#include "app/utils/element_tree.h"
#include "core/models/get_uid.h"

#include <utility>
#include <vector>

namespace tavrel {

namespace {

Task<void> copyElementsTask(Store &store)
{
    const AppStatePtr state = store.state();
    ElementsCopyBufferModel buffer;
    buffer.slideId = state->editorState->selectedSlideId;
    buffer.elements = selectSelectedElements(*state);
    store.dispatch(SetElementCopyBuffer{std::move(buffer)});
    co_return;
}

void pasteCopies(Store &store, const std::string &slideId, const ElementRef &parentRef,
                 const std::optional<QPointF> &position)
{
    // The buffer and the slide used below point into this state, so it is held until the function
    // ends.
    const AppStatePtr state = store.state();
    const ElementsCopyBufferModel &buffer = state->copyBuffer->buffer;
    // An empty buffer, like an unknown slide, ends the paste without a dispatch; pasteElementsTask
    // still chooses the pointer tool.
    if (buffer.elements.empty())
        return;
    const bool isSameSlide = buffer.slideId == slideId;
    const SlideModel *slide = state->slidesState->slides.find(slideId);
    if (!slide)
        return;
    // Only a group or a container takes the copies in; under anything else they would be keyed
    // below an element that cannot hold them.
    ElementMap::ValuePtr parent =
        parentRef.isEmpty() ? nullptr : retrieveLayoutElement(slide->elements, parentRef);
    if (parent && !isMultiChild(parent->child))
        parent = nullptr;
    // Without a usable parent this is the empty ref, which keys the copies at the top level.
    const ElementRef under = parent ? parentRef : ElementRef();
    std::vector<LayoutElementModel> copies;
    copies.reserve(buffer.elements.size());
    for (const auto &entry : buffer.elements)
        copies.push_back(entry.value->copy(ElementRef::fromParent(under, getUid())));

    const std::optional<LayoutElementModel> parentModel =
        parent ? std::optional<LayoutElementModel>(*parent) : std::nullopt;
    const PasteOffset offset = getPasteOffset(isSameSlide, parentModel, position);
    if (!offset.keepPositions) {
        // All copies get the same corner, so three elements that lay apart and are pasted at (50,
        // 50) end up on top of one another.
        for (LayoutElementModel &copy : copies) {
            copy.xPos = offset.position.x();
            copy.yPos = offset.position.y();
        }
    }

    ElementMap toAdd;
    ElementRefSet selection;
    // Collected before the else branch below moves the copies out, after which their uids could
    // not be relied on.
    for (const LayoutElementModel &copy : copies)
        selection.insert(copy.uid);
    if (parent) {
        // The dereference rests on the isMultiChild test above, which has reset a parent of
        // another kind.
        ElementMap children = *childrenOf(parent->child);
        for (const LayoutElementModel &copy : copies)
            children.insert(copy.uid, copy);
        LayoutElementModel grown = *parent;
        grown.child = copyWithNewChildrenCollection(parent->child, std::move(children));
        // The enclosing groups, the open one included, are refitted around the copies.
        const ElementMap written = updateElements(slide->elements, grown);
        // The batch takes top-level entries. For a parent b inside a group a, the entry is the
        // rebuilt a, which already holds b with the copies in it.
        const ElementRef top = parentRef.root();
        toAdd.insertPtr(top, written.ptr(top));
    } else {
        for (LayoutElementModel &copy : copies) {
            // The key is taken first: the order of arguments is unspecified, so reading copy.uid
            // in the same call as the move could see an emptied element.
            const ElementRef ref = copy.uid;
            toAdd.insert(ref, std::move(copy));
        }
    }
    store.dispatch(Batch_AddAndSelectElements{AddElements{slideId, std::move(toAdd)},
                                              SelectElements{std::move(selection)}});
}

Task<void> pasteElementsTask(Store &store, std::string slideId, ElementRef parentRef,
                             std::optional<QPointF> position)
{
    pasteCopies(store, slideId, parentRef, position);
    // The state is read again after the paste, and the trio tool is passed on unchanged.
    store.dispatch(
        SelectTool{SlideEditorTool::pointer, store.state()->editorState->selectedTrioTool});
    co_return;
}

} // namespace

AsyncAction copyElements()
{
    return AsyncAction{"copyElements", [](Store &store) { return copyElementsTask(store); }};
}

AsyncAction pasteElements(std::string slideId, ElementRef parentRef,
                          std::optional<QPointF> position)
{
    return AsyncAction{"pasteElements", [slideId = std::move(slideId),
                                         parentRef = std::move(parentRef), position](Store &store) {
                           return pasteElementsTask(store, slideId, parentRef, position);
                       }};
}

} // namespace tavrel
