#pragma once

#include "core/elements/element_ref.h"
#include "core/enum-converters/element_enums.h"
#include "core/rendering/element_views.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tavrel {

// A primary press on an item, kept to tell a double click.
struct LastTapDown
{
    ElementRef id;
    // Milliseconds of the local clock.
    std::int64_t timeMs = 0;
};

// The reorder drag and the click timing of an open container, without widgets. Indexes are
// those of the drawn items (display order), with the placeholder counted while a drag runs.
class ContainerEditingState final
{
public:
    // Two primary presses on the same item less than this many whole milliseconds apart are a
    // double click.
    static constexpr std::int64_t kDoubleClickMs = 500;

    // The ref of the placeholder item: the one-id ref "shadow".
    static const ElementRef &shadowId();
    static ContainerItem buildShadow(const ContainerItem &dragged);

    // A primary press: true when it completes a double click. Every primary press is kept as the
    // last tap, so a third quick press is another double click.
    bool primaryPress(const ElementRef &item, std::int64_t nowMs);

    // The long press has started a drag of the item whose index (display order) is given.
    void startDrag(const std::vector<ContainerItem> &items, int draggedIndex);
    // The payload has entered a half of an item of the drag list. The placeholder and the
    // dragged item itself (hidden while it is dragged) never move the placeholder.
    void hover(HoverSide side, const ElementRef &hoveredId, int hoveredIndex,
               std::optional<int> payloadIndex);

    struct Reorder
    {
        ElementRef id;
        // Display order without the placeholder: remove at oldIndex, insert at newIndex - 1
        // when oldIndex < newIndex, else at newIndex.
        int oldIndex = 0;
        int newIndex = 0;
    };
    // Ends the drag (dropped or given up) and goes back to idle; a reorder when the item lands
    // somewhere else.
    std::optional<Reorder> endDrag();

    bool isDragging() const { return m_isDragging; }
    const ElementRef &draggedId() const { return m_draggedId; }
    int dragStartIndex() const { return m_dragStartIndex; }
    int shadowIndex() const { return m_shadowIndex; }
    const std::vector<ContainerItem> &dragItems() const { return m_dragItems; }
    const std::optional<LastTapDown> &lastTapDown() const { return m_lastTapDown; }

private:
    void reset();

    bool m_isDragging = false;
    ElementRef m_draggedId;
    int m_dragStartIndex = -1;
    int m_shadowIndex = -1;
    std::vector<ContainerItem> m_dragItems;
    std::optional<LastTapDown> m_lastTapDown;
};

// A reorder of the drawn items expressed on the container's stored children, which the store
// reorders: the drawn order is the stored one reversed for a bottom-or-right-heavy container
// and leaves out the children the cast change hides. storedIds: the children in stored order;
// displayIds: the drawn items in display order. Same convention as the drawn reorder; none when
// the item would stay where it is or an id is unknown.
std::optional<ContainerEditingState::Reorder>
toStoredReorder(const ContainerEditingState::Reorder &displayed,
                const std::vector<ElementRef> &storedIds, const std::vector<ElementRef> &displayIds,
                ContainerRunLoading runLoading);

} // namespace tavrel
