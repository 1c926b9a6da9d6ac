#pragma once

#include "app/editor_types/editor_enums.h"
#include "app/editor_types/property_values.h"
#include "app/store/common_actions.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/element_ref_set.h"
#include "core/elements/element_map.h"
#include "core/elements/element_ref.h"
#include "core/elements/layout_element_model.h"
#include "core/models/ordered_map.h"
#include "core/slides/slide_model.h"

#include <QSizeF>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// One element placed on the canvas: its ref and geometry in slide units (defined with the
// canvas's placed blocks; the store only carries them).
struct LayoutBlock;

// The edits of the slides and their element trees. Each undoable one carries kReplayable: the
// undo history records the editor and slides slices before it is reduced. `slideId` names the
// slide to edit; `parentId` the open group or container whose children are edited, the empty
// ref for the slide's top level.

// Sets one property on each listed element.
struct UpdateElementProperties
{
    static constexpr std::string_view kName = "UpdateElementProperties";
    static constexpr bool kReplayable = true;
    std::vector<ElementRef> elementIds;
    std::string slideId;
    ElementProperty property = ElementProperty::xPos;
    ElementPropertyValue value;
};

// The positions, sizes and rotations the canvas reported at the end of a gesture.
struct UpdateElementDimensions
{
    static constexpr std::string_view kName = "UpdateElementDimensions";
    static constexpr bool kReplayable = true;
    std::string slideId;
    OrderedMap<ElementRef, LayoutBlock> blocks;
};

struct AlignElements
{
    static constexpr std::string_view kName = "AlignElements";
    static constexpr bool kReplayable = true;
    std::string slideId;
    std::vector<LayoutElementModel> elements;
    ElementAlignmentAction action = ElementAlignmentAction::left;
    ElementRef parentId;
};

struct DistributeElements
{
    static constexpr std::string_view kName = "DistributeElements";
    static constexpr bool kReplayable = true;
    std::string slideId;
    ElementDistributeAction action = ElementDistributeAction::fromLeft;
    std::vector<ElementRef> elementIds;
    ElementRef parentId;
};

// Places the elements against an edge or the centre of the slide, or of the parent; nothing
// happens unless both sides of slideSize are positive.
struct HardMoveElements
{
    static constexpr std::string_view kName = "HardMoveElements";
    static constexpr bool kReplayable = true;
    ElementHardMoveAction action = ElementHardMoveAction::center;
    std::vector<ElementRef> elementIds;
    std::string slideId;
    // Slide units.
    QSizeF slideSize;
    ElementRef parentId;
};

// Moves the container's child at oldIndex to newIndex (the ReorderSlides rule).
struct ReorderContainerItems
{
    static constexpr std::string_view kName = "ReorderContainerItems";
    static constexpr bool kReplayable = true;
    std::string slideId;
    ElementRef containerId;
    ElementRef itemId;
    std::int64_t oldIndex = 0;
    std::int64_t newIndex = 0;
};

// Changes the drawing order. Not undoable.
struct ArrangeElements
{
    static constexpr std::string_view kName = "ArrangeElements";
    ElementArrangeAction action = ElementArrangeAction::bringToFront;
    ElementRefSet elementIds;
    std::string slideId;
    ElementRef parentId;
};

// Positions in the index-sorted deck: removed at oldIndex, inserted at newIndex - 1 when
// oldIndex < newIndex, else at newIndex; then renumbered.
struct ReorderSlides
{
    static constexpr std::string_view kName = "ReorderSlides";
    static constexpr bool kReplayable = true;
    std::int64_t oldIndex = 0;
    std::int64_t newIndex = 0;
};

// Replaces the stored slide of the same uid.
struct UpdateSlide
{
    static constexpr std::string_view kName = "UpdateSlide";
    static constexpr bool kReplayable = true;
    SlideModel slide;
};

} // namespace tavrel
