#pragma once

#include "app/editor_types/editor_enums.h"
#include "core/models/actor_index.h"
#include "core/models/actor_model.h"
#include "core/models/font_model.h"
#include "core/models/identities.h"
#include "core/models/ordered_map.h"
#include "core/models/preset_model.h"
#include "core/models/subtitle_field_model.h"
#include "core/models/track_index.h"
#include "core/models/track_model.h"
#include "core/slides/slide_orientation.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tavrel {

// The subtitle fields panel of the artist details.
struct SubtitlesViewModel
{
    // The selected artist's values by field uid; empty when no artist is selected.
    OrderedMap<std::string, std::string> fieldValues;
    // The show's fields in order.
    std::vector<SubtitleFieldModel> fields;
    std::function<void()> onAddField;
    std::function<void(const std::string &fieldId)> onDeleteField;
    std::function<void(const std::string &fieldId)> onRenameField;
    std::function<void(const std::string &fieldId, const std::string &text)> onFieldValueChanged;
};

// What the show setup screen shows and can ask for, built afresh from every state. The maps are
// shared with the state they come from, never copied. Callbacks read the selection from the
// state when they run; an empty callback disables its control.
struct ShowSetupViewModel
{
    ActorRef selectedActorRef;
    TrackRef selectedTrackRef;
    std::string selectedPresetId;
    std::shared_ptr<const OrderedMap<ActorRef, ActorModel>> actors;
    std::vector<ActorOrDividerViewModel> actorViewModels;
    std::shared_ptr<const OrderedMap<TrackRef, TrackModel>> tracks;
    std::vector<TrackOrDividerViewModel> trackViewModels;
    std::set<std::string> existingInternalTitles;
    std::vector<PresetModel> presetList;
    std::shared_ptr<const PresetMap> presets;
    OrderedMap<std::string, FontModel> fonts;
    std::vector<FontModel> requiredFonts;
    std::vector<PresetModel> nestedPresets;
    ShowSetupPage showSetupPage = ShowSetupPage::artists;
    SlideOrientation slideOrientation = SlideOrientation::landscape;
    bool slideSizeChangeRequiresConfirmation = false;

    std::function<void()> onAddNewActor;
    std::function<void(const std::string &name)> onActorNameChanged;
    std::function<void(const std::filesystem::path &file)> onActorHeadshotChanged;
    std::function<void(const ActorRef &actor)> onRemoveActor;
    std::function<void()> onAddNewTrack;
    std::function<void(const TrackRef &track)> onRemoveTrack;
    std::function<void()> onAddNewPreset;
    std::function<void(const std::string &presetId)> onRemovePreset;
    std::function<void(const TrackRef &track, const ActorRef &actor)> onAssignmentChanged;
    std::function<void(const std::string &presetId)> onDuplicatePreset;
    std::function<void(const TrackRef &track)> onDuplicateTrack;
    std::function<void(const ActorRef &actor)> onDuplicateActor;
    std::function<void(const std::string &title)> onTrackTitleChanged;
    std::function<void(const std::string &internalTitle)> onTrackInternalTitleChanged;
    std::function<void(const std::string &name)> onPresetNameChanged;
    std::function<void()> onAddCustomFont;
    std::function<void(const std::set<std::string> &fontUids)> onRemoveCustomFonts;
    std::function<void(ShowSetupPage page)> onShowSetupPageChanged;
    std::function<void(const std::string &details)> onPresetDetailsChanged;
    std::function<void(SlideOrientation orientation)> onSlideOrientationChanged;
    std::function<void(SlideOrientation orientation)> onSlideOrientationConfirmed;
    std::function<void(const ActorRef &actor)> onActorSelected;
    std::function<void(const TrackRef &track)> onTrackSelected;
    std::function<void(const std::string &presetId)> onPresetSelected;
    std::function<void(const std::vector<PresetModel> &presets)> onNestedPresetsChanged;
    std::function<void()> onAddActorsFromFolder;
    std::function<void()> onClearHeadshot;
    // Positions in the artist list, separators counted; the new index is counted before the row
    // is taken out.
    std::function<void(std::int64_t oldIndex, std::int64_t newIndex)> onReorderActor;
    // Empty while the show has no artists.
    std::function<void()> onInsertActorDivider;
    std::function<void(const std::string &title, std::int64_t index)> onEditActorDivider;
    std::function<void(const std::string &title, std::int64_t index)> onDeleteActorDivider;
    // Empty while the artist list has no separator.
    std::function<void()> onReorderActorDividers;
    // Empty while the track list has no separator.
    std::function<void()> onReorderTrackDividers;
    // Empty while the show has no tracks.
    std::function<void()> onInsertTrackDivider;
    std::function<void(std::int64_t oldIndex, std::int64_t newIndex)> onReorderTrack;
    std::function<void(const std::string &title, std::int64_t index)> onEditTrackDivider;
    std::function<void(const std::string &title, std::int64_t index)> onDeleteTrackDivider;
    std::function<void(int colorTagIndex)> onPresetColorTagChanged;

    SubtitlesViewModel subtitlesViewModel;
};

} // namespace tavrel
