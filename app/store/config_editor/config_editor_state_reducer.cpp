#include "app/store/config_editor/config_editor_state_reducer.h"

#include "app/store/common_actions.h"
#include "app/store/config_editor/config_editor_actions.h"
#include "app/store/show/show_actions.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tavrel {

namespace {

using Config = ConfigEditorState;

bool sameConfigContent(const Config &a, const Config &b)
{
    return a.selectedPresetId == b.selectedPresetId && a.selectedTrackRef == b.selectedTrackRef &&
           a.selectedActorRef == b.selectedActorRef && a.nestedPresets == b.nestedPresets &&
           a.thumbnailBatchesWritten == b.thumbnailBatchesWritten;
}

template <class Edit> ConfigEditorStatePtr edit(const ConfigEditorStatePtr &state, Edit &&change)
{
    auto next = std::make_shared<Config>(*state);
    change(*next);
    if (sameConfigContent(*next, *state))
        return state;
    return next;
}

} // namespace

ConfigEditorStatePtr configEditorStateReducer(const ConfigEditorStatePtr &state,
                                              const Action &action)
{
    if (action.is<CreateNewShowFile>() || action.is<ImportShowData>())
        return edit(state, [](Config &c) { c = Config{}; });
    if (action.is<HeadshotThumbnailsWritten>())
        return edit(state, [](Config &c) { ++c.thumbnailBatchesWritten; });
    if (const auto *a = action.as<SelectPreset>()) {
        return edit(state, [&](Config &c) {
            c.selectedPresetId = a->presetId;
            c.nestedPresets = {};
        });
    }
    if (const auto *a = action.as<SetNestedPresets>()) {
        return edit(state, [&](Config &c) {
            std::vector<std::string> uids;
            uids.reserve(a->presets.size());
            for (const PresetModel &preset : a->presets)
                uids.push_back(preset.uid);
            c.nestedPresets = std::move(uids);
        });
    }
    if (const auto *a = action.as<AddNewPreset>())
        return edit(state, [&](Config &c) { c.selectedPresetId = a->preset.uid; });
    if (const auto *a = action.as<RemovePreset>()) {
        return edit(state, [&](Config &c) {
            std::erase(c.nestedPresets, a->presetId);
            if (c.selectedPresetId == a->presetId)
                c.selectedPresetId.clear();
        });
    }
    if (const auto *a = action.as<DuplicateTrack>())
        return edit(state, [&](Config &c) { c.selectedTrackRef = a->newTrackRef; });
    if (const auto *a = action.as<AddNewTrack>())
        return edit(state, [&](Config &c) { c.selectedTrackRef = a->track.ref; });
    if (const auto *a = action.as<SelectTrack>())
        return edit(state, [&](Config &c) { c.selectedTrackRef = a->trackRef; });
    // Removing any track or artist clears the selection and the nested presets, whichever one
    // was removed.
    if (action.is<RemoveTrack>()) {
        return edit(state, [](Config &c) {
            c.selectedTrackRef = TrackRef{};
            c.nestedPresets = {};
        });
    }
    if (const auto *a = action.as<AddNewActor>())
        return edit(state, [&](Config &c) { c.selectedActorRef = a->actor.ref; });
    if (const auto *a = action.as<SelectActor>())
        return edit(state, [&](Config &c) { c.selectedActorRef = a->actorRef; });
    if (action.is<RemoveActor>()) {
        return edit(state, [](Config &c) {
            c.selectedActorRef = ActorRef{};
            c.nestedPresets = {};
        });
    }
    return state;
}

} // namespace tavrel
