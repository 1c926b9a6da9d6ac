#pragma once

#include "app/store/editor/editor_actions.h"
#include "app/store/element_ref_set.h"
#include "app/store/slides/slides_state.h"
#include "core/elements/element_map.h"
#include "core/elements/element_ref.h"
#include "core/elements/layout_element_model.h"
#include "core/models/actor_model.h"
#include "core/models/font_model.h"
#include "core/models/identities.h"
#include "core/models/manifest_model.h"
#include "core/models/preset_model.h"
#include "core/models/track_model.h"
#include "core/slides/slide_model.h"
#include "core/slides/slide_orientation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tavrel {

// A loaded show (manifest, slide data, show data, playback state), read by the storage service.
struct ImportedShowData;

// Actions that replace the open show as a whole, reduced by several slices.

// A new empty show: every show slice back to its initial value, the setup's artists page shown.
struct CreateNewShowFile
{
    static constexpr std::string_view kName = "CreateNewShowFile";
};

// An opened show (from a file, the backup or the demonstration show) replaces the open one.
// The loaded show is immutable and shared, so the store needs no more than its declaration.
struct ImportShowData
{
    static constexpr std::string_view kName = "ImportShowData";
    std::shared_ptr<const ImportedShowData> importedShowData;
};

// Replaces all slides (already moved into the turned slide size) and sets the show's
// orientation. Not undoable.
struct UpdateSlideOrientation
{
    static constexpr std::string_view kName = "UpdateSlideOrientation";
    SlideMap slides;
    SlideOrientation orientation = SlideOrientation::landscape;
};

// Edits of the slides that also change the editor (its selection, tool or modes). Each undoable
// one carries kReplayable: the undo history records the editor and slides slices before it is
// reduced.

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
// a new one appended. Only the slides reduce it; it is here because the paste batch carries it.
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

// Editor: the container receives elements (add-items mode). Slides: when all three are given,
// the listed top-level elements of the slide become the container's last children.
struct EnterContainerizationMode
{
    static constexpr std::string_view kName = "EnterContainerizationMode";
    ElementRef containerId;
    ElementRefSet elementIds;
    std::string slideId;
};

// Edits of the show setup that also change the setup selection (configEditorState). None of
// them can be undone.

// Adds the artist with a list entry at insertIndex (a valid index); the artist becomes selected.
struct AddNewActor
{
    static constexpr std::string_view kName = "AddNewActor";
    ActorModel actor;
    std::int64_t insertIndex = 0;
};

// Removes the artist, its list entries and its assignments in every preset.
struct RemoveActor
{
    static constexpr std::string_view kName = "RemoveActor";
    ActorRef actorRef;
};

// Adds the track, maps its internal title and inserts its list entry; the track becomes selected.
struct AddNewTrack
{
    static constexpr std::string_view kName = "AddNewTrack";
    TrackModel track;
    std::int64_t insertIndex = 0;
};

// A copy of the source track under newTrackRef with a unique internal title; it becomes selected.
struct DuplicateTrack
{
    static constexpr std::string_view kName = "DuplicateTrack";
    TrackRef sourceTrackRef;
    TrackRef newTrackRef;
    std::int64_t insertIndex = 0;
};

// Removes the track, its internal-title mapping, its list entry and its assignments.
struct RemoveTrack
{
    static constexpr std::string_view kName = "RemoveTrack";
    TrackRef trackRef;
};

// Adds the preset, which becomes selected.
struct AddNewPreset
{
    static constexpr std::string_view kName = "AddNewPreset";
    PresetModel preset;
};

// Removes the preset; if it was selected, no preset is selected.
struct RemovePreset
{
    static constexpr std::string_view kName = "RemovePreset";
    std::string presetId;
};

// Selects the preset and empties the nested presets; the editor's container modes end.
struct SelectPreset
{
    static constexpr std::string_view kName = "SelectPreset";
    std::string presetId;
};

// Changes of the fonts and of the manifest, reduced by fontsState and fileState.

// Adds the font to the loaded fonts (by uid) and to the manifest's required fonts, which are then
// sorted by family name (slices fontsState and fileState).
struct AddFont
{
    static constexpr std::string_view kName = "AddFont";
    FontModel font;
};

// Replaces the manifest, its required fonts sorted by family name; the path stays.
struct UpdateCurrentManifest
{
    static constexpr std::string_view kName = "UpdateCurrentManifest";
    ManifestModel manifest;
};

} // namespace tavrel
