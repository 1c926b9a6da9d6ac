#pragma once

#include "app/editor_types/editor_enums.h"
#include "app/editor_types/property_values.h"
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

// Appends the element at the slide's top level, in front of all others (replaced in place when
// its ref exists). Editor: the element alone is selected, pointer tool.
struct AddElement
{
    static constexpr std::string_view kName = "AddElement";
    static constexpr bool kReplayable = true;
    std::string slideId;
    LayoutElementModel element;
};

// Merges the entries into the slide's top level: an existing key is replaced where it stands,
// a new one appended.
struct AddElements
{
    static constexpr std::string_view kName = "AddElements";
    static constexpr bool kReplayable = true;
    std::string slideId;
    ElementMap elements;
};

// A paste: both actions as one undoable step (slides take the first, the editor the second).
struct Batch_AddAndSelectElements
{
    static constexpr std::string_view kName = "Batch_AddAndSelectElements";
    static constexpr bool kReplayable = true;
    AddElements addElements;
    SelectElements selectElements;
};

// Removes the elements wherever they lie, tidying the groups they leave.
struct DeleteElements
{
    static constexpr std::string_view kName = "DeleteElements";
    static constexpr bool kReplayable = true;
    std::string slideId;
    ElementRefSet elementIds;
};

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

// Combines the elements into a new group groupId under parentId; the group becomes selected.
struct GroupElements
{
    static constexpr std::string_view kName = "GroupElements";
    static constexpr bool kReplayable = true;
    ElementRef groupId;
    ElementRefSet elementIds;
    std::string slideId;
    ElementRef parentId;
};

// The slide as ungrouped replaces the stored slide of its uid; newSelection becomes selected.
struct UngroupElements
{
    static constexpr std::string_view kName = "UngroupElements";
    static constexpr bool kReplayable = true;
    SlideModel slide;
    ElementRefSet newSelection;
};

// Takes the items out of the top-level container to the top level; they leave the selection.
struct EvictItemsFromContainer
{
    static constexpr std::string_view kName = "EvictItemsFromContainer";
    static constexpr bool kReplayable = true;
    std::string slideId;
    ElementRef containerId;
    ElementRefSet elementIds;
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

// In the slide's top level the container replaces the element of its uid (or is appended) and
// the entries of elementIds go; the result replaces the stored slide. The container is selected.
struct MoveElementsToContainer
{
    static constexpr std::string_view kName = "MoveElementsToContainer";
    static constexpr bool kReplayable = true;
    SlideModel slide;
    LayoutElementModel container;
    ElementRefSet elementIds;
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

// Adds the slide, which becomes the selected slide.
struct AddNewSlide
{
    static constexpr std::string_view kName = "AddNewSlide";
    static constexpr bool kReplayable = true;
    SlideModel slide;
};

// Removes the slide and renumbers the slides after it.
struct DeleteSlide
{
    static constexpr std::string_view kName = "DeleteSlide";
    static constexpr bool kReplayable = true;
    std::string slideId;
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
