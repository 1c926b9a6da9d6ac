#pragma once

#include "app/store/common_actions.h"
#include "core/models/actor_index.h"
#include "core/models/actor_model.h"
#include "core/models/identities.h"
#include "core/models/media_refs.h"
#include "core/models/preset_model.h"
#include "core/models/track_index.h"
#include "core/models/track_model.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// The show setup's edits of artists, tracks, their lists, presets and subtitle fields. None of
// them can be undone. Several also change the setup selection (configEditorState).

// Adds the artists with one list entry each at the end.
struct AddNewActors
{
    static constexpr std::string_view kName = "AddNewActors";
    std::vector<ActorModel> actors;
};

// An empty name becomes "Unnamed Artist".
struct UpdateActorName
{
    static constexpr std::string_view kName = "UpdateActorName";
    ActorRef actorRef;
    std::string name;
};

// The empty ImageRef means no headshot.
struct UpdateActorHeadshot
{
    static constexpr std::string_view kName = "UpdateActorHeadshot";
    ActorRef actorRef;
    ImageRef headshotRef;
};

// Removed at oldIndex, inserted at newIndex - 1 when oldIndex < newIndex, else at newIndex.
struct ReorderActor
{
    static constexpr std::string_view kName = "ReorderActor";
    std::int64_t oldIndex = 0;
    std::int64_t newIndex = 0;
};

// Sets the public title.
struct UpdateTrackTitle
{
    static constexpr std::string_view kName = "UpdateTrackTitle";
    TrackRef trackRef;
    std::string title;
};

// Sets the internal title and re-keys the track in the map of tracks by internal title.
struct UpdateTrackInternalTitle
{
    static constexpr std::string_view kName = "UpdateTrackInternalTitle";
    TrackRef trackRef;
    std::string internalTitle;
};

// The same rule as ReorderActor on the track list.
struct ReorderTrack
{
    static constexpr std::string_view kName = "ReorderTrack";
    std::int64_t oldIndex = 0;
    std::int64_t newIndex = 0;
};

// Replaces the whole ordered track list.
struct SetTrackIndex
{
    static constexpr std::string_view kName = "SetTrackIndex";
    std::vector<TrackIndexBase> trackIndex;
};

// Replaces the whole ordered artist list.
struct SetActorIndex
{
    static constexpr std::string_view kName = "SetActorIndex";
    std::vector<ActorIndexBase> actorIndex;
};

// Inserted at index clamped to 0 .. length.
struct InsertTrackDivider
{
    static constexpr std::string_view kName = "InsertTrackDivider";
    std::int64_t index = 0;
    TrackIndexDivider divider;
};

struct InsertActorDivider
{
    static constexpr std::string_view kName = "InsertActorDivider";
    std::int64_t index = 0;
    ActorIndexDivider divider;
};

// Removes the list entry at index.
struct DeleteTrackDivider
{
    static constexpr std::string_view kName = "DeleteTrackDivider";
    std::int64_t index = 0;
};

struct DeleteActorDivider
{
    static constexpr std::string_view kName = "DeleteActorDivider";
    std::int64_t index = 0;
};

struct UpdateTrackDividerTitle
{
    static constexpr std::string_view kName = "UpdateTrackDividerTitle";
    std::int64_t index = 0;
    std::string title;
};

struct UpdateActorDividerTitle
{
    static constexpr std::string_view kName = "UpdateActorDividerTitle";
    std::int64_t index = 0;
    std::string title;
};

// Adds a copy with a new uid and the name followed by " Copy".
struct DuplicatePreset
{
    static constexpr std::string_view kName = "DuplicatePreset";
    std::string presetId;
    // The copy's uid, drawn by the dispatcher; nothing happens when empty.
    std::string newPresetId = {};
};

// An empty name becomes "Untitled".
struct UpdatePresetName
{
    static constexpr std::string_view kName = "UpdatePresetName";
    std::string presetId;
    std::string name;
};

struct UpdatePresetDetails
{
    static constexpr std::string_view kName = "UpdatePresetDetails";
    std::string presetId;
    std::string details;
};

// -1 for no tag.
struct UpdatePresetColorTag
{
    static constexpr std::string_view kName = "UpdatePresetColorTag";
    std::string presetId;
    std::int64_t colorTagIndex = -1;
};

// Which artist covers the track in the preset's cast change.
struct UpdateAssignment
{
    static constexpr std::string_view kName = "UpdateAssignment";
    std::string presetId;
    TrackRef trackRef;
    ActorRef actorRef;
};

// Adds a field named "Subtitle " followed by the number of existing fields plus one.
struct AddSubtitleField
{
    static constexpr std::string_view kName = "AddSubtitleField";
    // The new field's uid, drawn by the dispatcher; nothing happens when empty.
    std::string newFieldId = {};
};

// Removes the field and its value from every artist.
struct RemoveSubtitleField
{
    static constexpr std::string_view kName = "RemoveSubtitleField";
    std::string fieldId;
};

struct UpdateSubtitleFieldName
{
    static constexpr std::string_view kName = "UpdateSubtitleFieldName";
    std::string fieldId;
    std::string name;
};

// One artist's value for the field.
struct UpdateSubtitleFieldValue
{
    static constexpr std::string_view kName = "UpdateSubtitleFieldValue";
    ActorRef actorRef;
    std::string fieldId;
    std::string value;
};

} // namespace tavrel
