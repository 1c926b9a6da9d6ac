#pragma once

#include "app/editor_types/editor_enums.h"
#include "app/editor_types/trio_tool_selection.h"
#include "app/store/element_ref_set.h"
#include "core/elements/element_ref.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace tavrel {

// The canvas zoom is kept within these percentages.
inline constexpr std::int64_t kMinZoomPercent = 10;
inline constexpr std::int64_t kMaxZoomPercent = 300;

// The slide editor: selected slide and elements, the open group or container, the tool, the
// container modes, zoom, grid and what the properties drawer shows. A default-built record is
// the initial editor.
struct SlideEditorState
{
    SlideEditorTool selectedTool = SlideEditorTool::pointer;
    TrioToolSelection selectedTrioTool;
    // "" for none.
    std::string selectedSlideId;
    // The container receiving elements (add-items mode); empty when the mode is off.
    ElementRef containerizingId;
    bool isChoosingContainer = false;
    // Elements waiting for a container while choosing.
    ElementRefSet choosingContainerElementBuffer;
    ElementRefSet selectedElementIds;
    // The group or container open for editing its children; empty when none is open.
    ElementRef openElementId;
    // 10 to 300.
    std::int64_t zoomPercent = 100;
    bool showGrid = false;
    SlideEditorDrawerDisplay drawerDisplay = SlideEditorDrawerDisplay::slideProperties;
    // "" in every editor state made by copyWith (see below).
    std::string openContainerItemId;

    static std::shared_ptr<const SlideEditorState> initial()
    {
        return std::make_shared<const SlideEditorState>();
    }
};

using SlideEditorStatePtr = std::shared_ptr<const SlideEditorState>;

// The editor's own copyWith (chosen over the general one of core/models/copy_with.h): every copy
// holds openContainerItemId "", whatever the edit set.
template <class Edit> SlideEditorState copyWith(const SlideEditorState &old, Edit &&edit)
{
    SlideEditorState next = old;
    std::forward<Edit>(edit)(next);
    next.openContainerItemId.clear();
    return next;
}

template <class Edit> SlideEditorStatePtr copyWith(const SlideEditorStatePtr &old, Edit &&edit)
{
    auto next = std::make_shared<SlideEditorState>(*old);
    std::forward<Edit>(edit)(*next);
    next->openContainerItemId.clear();
    return next;
}

} // namespace tavrel
