/*
 * Runs the presses and drags of items inside a container. startDrag copies the items and adds a
 * shadow beside the dragged one, hover moves that shadow through the copy, and endDrag turns its
 * final place into a Reorder and clears the drag. toStoredReorder carries such a move from drawn
 * order to stored order. In both Reorders newIndex is the index to insert before, counted while
 * the item is still in the list.
 */
#include "core/layout-canvas/container_editing_state.h"

#include <algorithm>

namespace tavrel {

namespace {

void renumber(std::vector<ContainerItem> &items)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i].index = static_cast<int>(i);
}

int indexIn(const std::vector<ElementRef> &ids, const ElementRef &id)
{
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

} // namespace

// hover finds the shadow by this id, so no real item may carry it.
const ElementRef &ContainerEditingState::shadowId()
{
    static const ElementRef shadow = ElementRef::fromSingle("shadow");
    return shadow;
}

ContainerItem ContainerEditingState::buildShadow(const ContainerItem &dragged)
{
    ContainerItem shadow;
    shadow.child = makeView(EmptyBox{});
    shadow.id = shadowId();
    shadow.size = dragged.size;
    shadow.selected = false;
    shadow.isOpen = false;
    return shadow;
}

bool ContainerEditingState::primaryPress(const ElementRef &item, std::int64_t nowMs)
{
    // Compared before the record is replaced. The second press is recorded too, so a quick third
    // one on the same item counts as double again.
    const bool isDouble = m_lastTapDown && m_lastTapDown->id == item &&
                          nowMs - m_lastTapDown->timeMs < kDoubleClickMs;
    m_lastTapDown = LastTapDown{item, nowMs};
    return isDouble;
}

void ContainerEditingState::startDrag(const std::vector<ContainerItem> &items, int draggedIndex)
{
    if (draggedIndex < 0 || draggedIndex >= static_cast<int>(items.size()))
        return;
    const ContainerItem &dragged = items[static_cast<std::size_t>(draggedIndex)];
    m_dragItems = items;
    // The dragged item stays in the copy, right after its shadow: dragging B out of A, B, C gives
    // A, shadow, B, C.
    m_dragItems.insert(m_dragItems.begin() + draggedIndex, buildShadow(dragged));
    renumber(m_dragItems);
    m_isDragging = true;
    m_dragStartIndex = draggedIndex;
    m_shadowIndex = draggedIndex;
    m_draggedId = dragged.id;
}

void ContainerEditingState::hover(HoverSide side, const ElementRef &hoveredId, int hoveredIndex,
                                  std::optional<int> payloadIndex)
{
    const int count = static_cast<int>(m_dragItems.size());
    if (!m_isDragging || !payloadIndex || hoveredIndex == *payloadIndex ||
        hoveredId == shadowId() || hoveredId == m_draggedId || count <= 1 || hoveredIndex < 0 ||
        hoveredIndex >= count || m_shadowIndex < 0 || m_shadowIndex >= count)
        return;
    auto isShadowAt = [&](int index) {
        return index >= 0 && index < count &&
               m_dragItems[static_cast<std::size_t>(index)].id == shadowId();
    };
    const int a = hoveredIndex;
    std::vector<ContainerItem> items = m_dragItems;
    const ContainerItem shadow = items[static_cast<std::size_t>(m_shadowIndex)];
    // An index in the list once the shadow is taken out, so a shadow before the hovered item
    // shifts that item down by one. In A, shadow, B, C, the end side of C (index 3) gives 3, and
    // the list becomes A, B, C, shadow.
    int position = 0;
    if (side == HoverSide::start) {
        if (isShadowAt(a - 1))
            return;
        if (a == 0)
            position = 0;
        else if (a == count - 1)
            position = count - 2;
        else if (m_shadowIndex < a)
            position = a - 1;
        else
            position = a;
    } else {
        if (isShadowAt(a + 1))
            return;
        if (a == 0)
            position = 1;
        else if (a == count - 1)
            position = count - 1;
        else if (m_shadowIndex < a)
            position = a;
        else
            position = a + 1;
    }
    items.erase(items.begin() + m_shadowIndex);
    position = std::clamp(position, 0, static_cast<int>(items.size()));
    items.insert(items.begin() + position, shadow);
    renumber(items);
    m_dragItems = std::move(items);
    m_shadowIndex = position;
}

std::optional<ContainerEditingState::Reorder> ContainerEditingState::endDrag()
{
    std::optional<Reorder> result;
    if (m_isDragging) {
        const int old = m_dragStartIndex;
        int p = m_shadowIndex;
        // Takes the dragged item out of the count. With old 1 and the shadow at 3, p becomes 2 and
        // newIndex 3; with the shadow at 2, p becomes 1 and nothing has moved.
        if (p > old)
            p -= 1;
        if (p != old)
            result = Reorder{m_draggedId, old, old < p ? p + 1 : p};
    }
    reset();
    return result;
}

// The last press is left alone, so a double press can span a reset.
void ContainerEditingState::reset()
{
    m_isDragging = false;
    m_draggedId = ElementRef();
    m_dragStartIndex = -1;
    m_shadowIndex = -1;
    m_dragItems.clear();
}

// Ties the item to a drawn neighbour rather than to an index, so stored ids that are not drawn do
// not shift the result.
std::optional<ContainerEditingState::Reorder>
toStoredReorder(const ContainerEditingState::Reorder &displayed,
                const std::vector<ElementRef> &storedIds, const std::vector<ElementRef> &displayIds,
                ContainerRunLoading runLoading)
{
    const int count = static_cast<int>(displayIds.size());
    if (displayed.oldIndex < 0 || displayed.oldIndex >= count || displayed.newIndex < 0 ||
        displayed.newIndex > count || !(displayIds[displayed.oldIndex] == displayed.id))
        return std::nullopt;

    // The drawn list after the move, and the dragged item's neighbours in it.
    std::vector<ElementRef> after = displayIds;
    after.erase(after.begin() + displayed.oldIndex);
    const int insertAt =
        displayed.oldIndex < displayed.newIndex ? displayed.newIndex - 1 : displayed.newIndex;
    after.insert(after.begin() + insertAt, displayed.id);
    const ElementRef *previous = insertAt > 0 ? &after[insertAt - 1] : nullptr;
    const ElementRef *next =
        insertAt + 1 < static_cast<int>(after.size()) ? &after[insertAt + 1] : nullptr;

    const int old = indexIn(storedIds, displayed.id);
    if (old < 0)
        return std::nullopt;
    // The stored index before which the item goes (the list still holding it).
    const bool reversed = runLoading == ContainerRunLoading::bottomOrRightHeavy;
    int before = -1;
    if (previous) {
        const int p = indexIn(storedIds, *previous);
        if (p < 0)
            return std::nullopt;
        // In reversed order, following a neighbour on screen means being stored before it. Drawn
        // A, B, C and stored C, B, A: moving A to the end makes C its previous, p is 0, and A goes
        // before stored index 0, giving A, C, B.
        before = reversed ? p : p + 1;
    } else if (next) {
        const int n = indexIn(storedIds, *next);
        if (n < 0)
            return std::nullopt;
        before = reversed ? n + 1 : n;
    } else {
        return std::nullopt;
    }
    // Inserting before itself or before its successor leaves the item where it is.
    if (before == old || before == old + 1)
        return std::nullopt;
    return ContainerEditingState::Reorder{displayed.id, old, before};
}

} // namespace tavrel
