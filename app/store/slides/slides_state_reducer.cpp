/*
 * Computes the next slides slice by sending each action through a static table to one handler. The
 * handlers treat the state they get as immutable: an element edit looks up its slide, derives a
 * new element map and passes it to withElements, which rebuilds the slide and then the state
 * around it. Handing back the same state pointer is how a handler says that nothing changed, so
 * the guards return state itself rather than a copy. Handlers that change the deck build a new
 * SlideMap instead, and deleting or reordering also adjusts the index stored in the slides.
 */
#include "app/store/slides/slides_state_reducer.h"

#include "app/store/common_actions.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/reducer_table.h"
#include "app/store/slides/slides_actions.h"
#include "app/utils/element_alignment.h"
#include "app/utils/element_arrangement.h"
#include "app/utils/element_dimensions.h"
#include "app/utils/element_grouping.h"
#include "app/utils/element_property_updates.h"
#include "app/utils/element_tree.h"
#include "core/models/copy_with.h"
#include "core/rendering/layout_block.h"
#include "core/slides/imported_show_data.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

namespace tavrel {

namespace {

// The span only borrows the set's storage, so it must not outlive refs. Building it from two
// iterators also requires the set to keep its refs contiguous in memory.
std::span<const ElementRef> spanOf(const ElementRefSet &refs)
{
    return {refs.begin(), refs.end()};
}

// The slide stored under id; nullptr for the empty id or one that names no slide.
const SlideModel *findSlide(const SlidesState &state, const std::string &id)
{
    return id.empty() ? nullptr : state.slides.find(id);
}

// Starts from a fresh SlidesState, not from a copy of the current one. A field added to
// SlidesState would fall back to its default here, while withSlide would carry it over.
SlidesStatePtr withSlides(SlideMap slides)
{
    auto next = std::make_shared<SlidesState>();
    next->slides = std::move(slides);
    return next;
}

// Serves both to add a slide and to replace one. The slide comes in by value, so callers can pass
// one that still lives in the old state.
SlidesStatePtr withSlide(const SlidesStatePtr &state, const std::string &key, SlideModel slide)
{
    return copyWith(state, [&](SlidesState &s) { s.slides.insert(key, std::move(slide)); });
}

// The slide under key with elements as its top level; the state itself when they are the very
// elements it holds, unless the edit always counts as a change.
enum class Always { no, yes };

// key and slide must belong together: callers pass the slide they found under that key. The
// reference points into the old state, which the caller's pointer keeps alive until the copy is
// made.
SlidesStatePtr withElements(const SlidesStatePtr &state, const std::string &key,
                            const SlideModel &slide, ElementMap elements,
                            Always always = Always::no)
{
    if (always == Always::no && elements == slide.elements)
        return state;
    return withSlide(state, key,
                     copyWith(slide, [&](SlideModel &s) { s.elements = std::move(elements); }));
}

// An empty optional means the tree edit has no result to store, and the state comes back as it is.
// A filled one still goes through the equality check of the overload above.
SlidesStatePtr withElements(const SlidesStatePtr &state, const std::string &key,
                            const SlideModel &slide, const std::optional<ElementMap> &elements)
{
    return elements ? withElements(state, key, slide, *elements) : state;
}

// The slide of the payload in place of the stored slide of its uid.
SlidesStatePtr replaceSlide(const SlidesStatePtr &state, const SlideModel &slide)
{
    // This only replaces and never adds: a uid that is not in the deck leaves the state alone.
    // Comparing the whole slide keeps the old pointer when the payload brings nothing new.
    const SlideModel *stored = findSlide(*state, slide.uid);
    if (!stored || *stored == slide)
        return state;
    return withSlide(state, slide.uid, slide);
}

// The copies follow the order of refs, not that of the scope. A ref that is not a direct entry of
// the scope is skipped, so the result can be shorter than refs, or empty.
std::vector<LayoutElementModel> scopeEntries(const ElementMap &scope,
                                             std::span<const ElementRef> refs)
{
    std::vector<LayoutElementModel> found;
    for (const ElementRef &ref : refs) {
        if (const LayoutElementModel *element = scope.find(ref))
            found.push_back(*element);
    }
    return found;
}

// Slide-level handlers.

SlidesStatePtr importShowData(const SlidesStatePtr &state, const ImportShowData &action)
{
    if (!action.importedShowData)
        return state;
    // The imported deck replaces the current one as a whole; no slide is merged.
    return withSlides(action.importedShowData->slideData.slides);
}

SlidesStatePtr createNewShowFile(const SlidesStatePtr &, const CreateNewShowFile &)
{
    return withSlides({});
}

SlidesStatePtr updateSlideOrientation(const SlidesStatePtr &, const UpdateSlideOrientation &action)
{
    return withSlides(action.slides);
}

SlidesStatePtr addNewSlide(const SlidesStatePtr &state, const AddNewSlide &action)
{
    // A slide without a uid could never be selected or edited again.
    if (action.slide.uid.empty())
        return state;
    // The slide keeps the index it arrives with, and no other slide is shifted to make room for
    // it.
    return withSlide(state, action.slide.uid, action.slide);
}

SlidesStatePtr deleteSlide(const SlidesStatePtr &state, const DeleteSlide &action)
{
    const SlideModel *removed = findSlide(*state, action.slideId);
    if (!removed)
        return state;
    // Slides behind the removed one move up by one to close the gap: deleting index 1 from 0, 1,
    // 2, 3 turns 2 and 3 into 1 and 2. The slides before it are shared by pointer rather than
    // copied.
    const std::int64_t removedIndex = removed->index;
    SlideMap slides;
    slides.reserve(state->slides.size());
    for (const auto &entry : state->slides) {
        if (entry.key == action.slideId)
            continue;
        if (entry.value->index > removedIndex) {
            slides.insert(entry.key, copyWith(*entry.value, [](SlideModel &s) { s.index -= 1; }));
        } else {
            slides.insertPtr(entry.key, entry.value);
        }
    }
    return withSlides(std::move(slides));
}

SlidesStatePtr reorderSlides(const SlidesStatePtr &state, const ReorderSlides &action)
{
    const auto count = static_cast<std::int64_t>(state->slides.size());
    const std::int64_t from = action.oldIndex;
    const std::int64_t to = action.newIndex;
    // newIndex may equal count, which means behind the last slide. Since from is below count, that
    // case always takes the to - 1 branch below, so the insertion point never passes the end of
    // the shortened deck.
    if (from == to || from < 0 || from >= count || to < 0 || to > count)
        return state;
    std::vector<SlideMap::Entry> deck(state->slides.begin(), state->slides.end());
    // Positions refer to the deck sorted by index, which need not be the map's own order. The
    // stable sort lets slides that share an index keep their map order.
    std::stable_sort(deck.begin(), deck.end(),
                     [](const auto &a, const auto &b) { return a.value->index < b.value->index; });
    // This has to be a copy, because the erase below would leave a reference pointing at another
    // entry or past the end.
    const SlideMap::Entry moved = deck[std::size_t(from)];
    deck.erase(deck.begin() + from);
    // Erasing shifts the later slides down by one, hence to - 1 for a forward move. In A B C D,
    // moving 0 to 2 gives B A C D, and moving 3 to 1 gives A D B C. Moving 1 to 2 puts B back
    // where it was, yet still produces a new state.
    deck.insert(deck.begin() + (from < to ? to - 1 : to), moved);

    SlideMap slides;
    slides.reserve(deck.size());
    // Numbering runs over the whole deck, so earlier gaps or repeats vanish too: 0, 2, 5 becomes
    // 0, 1, 2. A slide whose index already fits is shared, not copied.
    for (std::size_t i = 0; i < deck.size(); ++i) {
        const auto index = static_cast<std::int64_t>(i);
        if (deck[i].value->index == index) {
            slides.insertPtr(deck[i].key, deck[i].value);
            continue;
        }
        slides.insert(deck[i].key,
                      copyWith(*deck[i].value, [&](SlideModel &s) { s.index = index; }));
    }
    return withSlides(std::move(slides));
}

SlidesStatePtr updateSlide(const SlidesStatePtr &state, const UpdateSlide &action)
{
    return replaceSlide(state, action.slide);
}

// Element-level handlers.

SlidesStatePtr addElement(const SlidesStatePtr &state, const AddElement &action)
{
    const SlideModel *slide = findSlide(*state, action.slideId);
    if (!slide)
        return state;
    ElementMap elements = slide->elements;
    // The element goes to the slide's top level, keyed by its own uid. The map is a copy, so the
    // stored slide stays as it was.
    elements.insert(action.element.uid, action.element);
    return withElements(state, action.slideId, *slide, std::move(elements));
}

SlidesStatePtr addElements(const SlidesStatePtr &state, const AddElements &action)
{
    const SlideModel *slide = findSlide(*state, action.slideId);
    if (!slide || action.elements.empty())
        return state;
    ElementMap elements = slide->elements;
    // The elements are shared with the action by pointer and stored under the keys the action
    // gives them.
    for (const auto &entry : action.elements)
        elements.insertPtr(entry.key, entry.value);
    return withElements(state, action.slideId, *slide, std::move(elements));
}

SlidesStatePtr batchAddAndSelectElements(const SlidesStatePtr &state,
                                         const Batch_AddAndSelectElements &action)
{
    // Only the addElements part of the batch is reduced into this slice.
    return addElements(state, action.addElements);
}

SlidesStatePtr deleteElements(const SlidesStatePtr &state, const DeleteElements &action)
{
    const SlideModel *slide = findSlide(*state, action.slideId);
    if (!slide || action.elementIds.empty())
        return state;
    return withElements(state, action.slideId, *slide,
                        removeElements(slide->elements, spanOf(action.elementIds)));
}

SlidesStatePtr updateElementProperties(const SlidesStatePtr &state,
                                       const UpdateElementProperties &action)
{
    const SlideModel *slide = findSlide(*state, action.slideId);
    if (!slide)
        return state;
    // An empty optional means the update was turned down and the state must stay. That differs
    // from a filled one that equals the old elements, which still yields a new state below.
    std::optional<ElementMap> elements = applyElementPropertyUpdates(
        slide->elements, action.elementIds, action.property, action.value);
    if (!elements)
        return state;
    // Every accepted edit counts as a change, also one that found nothing to change.
    return withElements(state, action.slideId, *slide, std::move(*elements), Always::yes);
}

SlidesStatePtr updateElementDimensionsHandler(const SlidesStatePtr &state,
                                              const UpdateElementDimensions &action)
{
    const SlideModel *slide = findSlide(*state, action.slideId);
    if (!slide)
        return state;
    return withElements(state, action.slideId, *slide,
                        updateElementDimensions(slide->elements, action.blocks));
}

// Aligns the models carried in the action, not the ones stored in the slide, and merges the result
// into the top level or into the children of parentId. The slide is looked up first, but its
// absence is checked in each branch; slidesEditWarning mirrors these lookups.
SlidesStatePtr alignElementsHandler(const SlidesStatePtr &state, const AlignElements &action)
{
    const SlideModel *slide = findSlide(*state, action.slideId);
    if (action.parentId.isEmpty()) {
        if (!slide || action.elements.empty())
            return state;
        const ElementMap aligned = alignElements(action.elements, action.action);
        return withElements(state, action.slideId, *slide,
                            replaceExisting(slide->elements, aligned));
    }
    if (!slide)
        return state;
    const ElementMap::ValuePtr parent = retrieveLayoutElement(slide->elements, action.parentId);
    if (!parent)
        return state;
    // children points into the parent's child, so the parent pointer must stay alive until the
    // scope has been written back. A null result means this parent has no children to edit, and
    // the edit is dropped.
    const ElementMap *children = childrenOf(parent->child);
    if (!children || action.elements.empty())
        return state;
    const ElementMap aligned = alignElements(action.elements, action.action);
    const ElementScope scope{parent, *children};
    return withElements(state, action.slideId, *slide,
                        writeScope(slide->elements, scope, replaceExisting(*children, aligned)));
}

// Unlike aligning, this takes refs and reads the current models from the slide, skipping refs that
// are not found. The placed elements are then merged into the top level or into the parent's
// children.
SlidesStatePtr distributeElements(const SlidesStatePtr &state, const DistributeElements &action)
{
    const SlideModel *slide = findSlide(*state, action.slideId);
    if (!slide || action.elementIds.empty())
        return state;
    std::vector<LayoutElementModel> elements;
    for (const ElementRef &ref : action.elementIds) {
        if (const ElementMap::ValuePtr element = retrieveLayoutElement(slide->elements, ref))
            elements.push_back(*element);
    }
    // This exit comes before the parent lookup, which is why slidesEditWarning reports a missing
    // parent only when some listed element exists.
    if (elements.empty())
        return state;
    const ElementMap placed = distributed(elements, action.action);
    if (action.parentId.isEmpty()) {
        // A single element moves nothing, yet the edit still counts as one.
        return withElements(state, action.slideId, *slide, replaceExisting(slide->elements, placed),
                            Always::yes);
    }
    const ElementMap::ValuePtr parent = retrieveLayoutElement(slide->elements, action.parentId);
    if (!parent)
        return state;
    const ElementMap *children = childrenOf(parent->child);
    if (!children)
        return state;
    const ElementScope scope{parent, *children};
    return withElements(state, action.slideId, *slide,
                        writeScope(slide->elements, scope, replaceExisting(*children, placed)),
                        Always::yes);
}

SlidesStatePtr arrangeElementsHandler(const SlidesStatePtr &state, const ArrangeElements &action)
{
    const SlideModel *slide = findSlide(*state, action.slideId);
    if (!slide || action.elementIds.empty())
        return state;
    const ElementScope scope = resolveScope(slide->elements, action.parentId);
    ElementMap arranged = arrangeElements(scope.elements, action.action, spanOf(action.elementIds));
    // The key sequence alone tells whether the arrangement moved anything, so an element already
    // in its place gives back the old state without the tree being rewritten.
    if (arranged.keys() == scope.elements.keys())
        return state;
    return withElements(state, action.slideId, *slide,
                        writeScope(slide->elements, scope, std::move(arranged)));
}

SlidesStatePtr hardMoveElementsHandler(const SlidesStatePtr &state, const HardMoveElements &action)
{
    const SlideModel *slide = findSlide(*state, action.slideId);
    // The slide size must be positive even when the elements sit in a parent, although that case
    // is placed by the parent's size further down.
    if (!slide || action.elementIds.empty() || action.slideSize.width() <= 0 ||
        action.slideSize.height() <= 0)
        return state;
    const ElementScope scope = resolveScope(slide->elements, action.parentId);
    // Only direct entries of the scope take part; a listed element from another level is ignored.
    const std::vector<LayoutElementModel> elements =
        scopeEntries(scope.elements, action.elementIds);
    if (elements.empty())
        return state;
    if (scope.isTopLevel()) {
        const ElementMap placed = hardMoveElements(elements, action.action, action.slideSize);
        return withElements(state, action.slideId, *slide,
                            replaceExisting(slide->elements, placed));
    }
    // Child positions are relative to the parent, so they are placed against its own box.
    const QSizeF parentSize(scope.parent->width, scope.parent->height);
    std::vector<LayoutElementModel> placed;
    // Only the parent's width and height count, not where it stands: a parent of 200 by 100 at x
    // 300 is passed as 200 by 100. The placed models are flattened into a list because
    // updateElements takes the whole tree and a list of changed elements.
    for (const auto &entry : hardMoveElements(elements, action.action, parentSize))
        placed.push_back(*entry.value);
    return withElements(state, action.slideId, *slide, updateElements(slide->elements, placed));
}

SlidesStatePtr groupElementsHandler(const SlidesStatePtr &state, const GroupElements &action)
{
    const SlideModel *slide = findSlide(*state, action.slideId);
    if (!slide)
        return state;
    // The new group's id comes with the action instead of being made here, so reducing the same
    // action again uses the same id.
    return withElements(
        state, action.slideId, *slide,
        groupElements(slide->elements, action.groupId, spanOf(action.elementIds), action.parentId));
}

SlidesStatePtr ungroupElementsHandler(const SlidesStatePtr &state, const UngroupElements &action)
{
    // No tree work happens here: the action carries the finished slide, which is stored as given
    // if its uid is in the deck.
    return replaceSlide(state, action.slide);
}

SlidesStatePtr enterContainerizationMode(const SlidesStatePtr &state,
                                         const EnterContainerizationMode &action)
{
    const SlideModel *slide = findSlide(*state, action.slideId);
    if (!slide)
        return state;
    return withElements(
        state, action.slideId, *slide,
        moveIntoContainer(slide->elements, action.containerId, spanOf(action.elementIds)));
}

SlidesStatePtr moveElementsToContainerHandler(const SlidesStatePtr &state,
                                              const MoveElementsToContainer &action)
{
    // replaceSlide would refuse an unknown uid as well; checking first spares the tree work.
    if (!findSlide(*state, action.slide.uid))
        return state;
    // The move is applied to the slide in the action, not to the stored one, so the other fields
    // of that slide replace the stored ones too.
    SlideModel slide = action.slide;
    slide.elements =
        moveElementsToContainer(action.slide.elements, action.container, spanOf(action.elementIds));
    return replaceSlide(state, slide);
}

SlidesStatePtr evictItemsFromContainerHandler(const SlidesStatePtr &state,
                                              const EvictItemsFromContainer &action)
{
    const SlideModel *slide = findSlide(*state, action.slideId);
    if (!slide)
        return state;
    return withElements(
        state, action.slideId, *slide,
        evictItemsFromContainer(slide->elements, action.containerId, spanOf(action.elementIds)));
}

SlidesStatePtr reorderContainerItemsHandler(const SlidesStatePtr &state,
                                            const ReorderContainerItems &action)
{
    const SlideModel *slide = findSlide(*state, action.slideId);
    // itemId serves only as a guard here; the child to move is picked by oldIndex.
    if (!slide || action.itemId.isEmpty())
        return state;
    return withElements(state, action.slideId, *slide,
                        reorderContainerItems(slide->elements, action.containerId, action.oldIndex,
                                              action.newIndex));
}

// The handlers by action name.
using Handlers = ReducerTable<SlidesStatePtr>;

// The table is built on the first call and shared by all later ones. A new action needs its own
// entry here, with a handler that takes the state pointer and that action type, or it will leave
// the slides untouched.
const Handlers &handlers()
{
    static const Handlers table{
        Handlers::on<ImportShowData, importShowData>(),
        Handlers::on<CreateNewShowFile, createNewShowFile>(),
        Handlers::on<UpdateSlideOrientation, updateSlideOrientation>(),
        Handlers::on<AddNewSlide, addNewSlide>(),
        Handlers::on<DeleteSlide, deleteSlide>(),
        Handlers::on<ReorderSlides, reorderSlides>(),
        Handlers::on<UpdateSlide, updateSlide>(),
        Handlers::on<AddElement, addElement>(),
        Handlers::on<AddElements, addElements>(),
        Handlers::on<Batch_AddAndSelectElements, batchAddAndSelectElements>(),
        Handlers::on<DeleteElements, deleteElements>(),
        Handlers::on<UpdateElementProperties, updateElementProperties>(),
        Handlers::on<UpdateElementDimensions, updateElementDimensionsHandler>(),
        Handlers::on<AlignElements, alignElementsHandler>(),
        Handlers::on<DistributeElements, distributeElements>(),
        Handlers::on<ArrangeElements, arrangeElementsHandler>(),
        Handlers::on<HardMoveElements, hardMoveElementsHandler>(),
        Handlers::on<GroupElements, groupElementsHandler>(),
        Handlers::on<UngroupElements, ungroupElementsHandler>(),
        Handlers::on<EnterContainerizationMode, enterContainerizationMode>(),
        Handlers::on<MoveElementsToContainer, moveElementsToContainerHandler>(),
        Handlers::on<EvictItemsFromContainer, evictItemsFromContainerHandler>(),
        Handlers::on<ReorderContainerItems, reorderContainerItemsHandler>(),
    };
    return table;
}

} // namespace

SlidesStatePtr slidesStateReducer(const SlidesStatePtr &state, const Action &action)
{
    return handlers().reduce(state, action);
}

} // namespace tavrel
