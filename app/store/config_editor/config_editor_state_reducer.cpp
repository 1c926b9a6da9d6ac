/*
 * Reduces the selections of the show setup pages. The table picks the function for the action's
 * type, and that function describes its change as a small edit which editConfig applies to a copy.
 * Since slices are compared by identity, an edit that leaves the content equal gives back the old
 * pointer, so repeated selections do not look like changes.
 */
#include "app/store/config_editor/config_editor_state_reducer.h"

#include "app/store/common_actions.h"
#include "app/store/config_editor/config_editor_actions.h"
#include "app/store/reducer_table.h"
#include "app/store/show/show_actions.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tavrel {

namespace {

using Config = ConfigEditorState;

// Must compare every field of ConfigEditorState: a change to a field left out here would be
// dropped by editConfig whenever nothing else changed.
bool sameConfigContent(const Config &a, const Config &b)
{
    return a.selectedPresetId == b.selectedPresetId && a.selectedTrackRef == b.selectedTrackRef &&
           a.selectedActorRef == b.selectedActorRef && a.nestedPresets == b.nestedPresets &&
           a.thumbnailBatchesWritten == b.thumbnailBatchesWritten;
}

// Copies the record, lets the edit alter the copy, then keeps the copy only if its content
// differs. Selecting track B while B is selected returns the state passed in; selecting C returns
// a new one. The state must not be null.
template <class Edit>
ConfigEditorStatePtr editConfig(const ConfigEditorStatePtr &state, Edit &&change)
{
    auto next = std::make_shared<Config>(*state);
    change(*next);
    if (sameConfigContent(*next, *state))
        return state;
    return next;
}

using ConfigPtr = ConfigEditorStatePtr;

// A new or imported show starts with nothing selected.
template <class T> ConfigPtr configReset(const ConfigPtr &state, const T &)
{
    // The default record selects the built-in preset and also sets the thumbnail count back to 0,
    // so that count can go down: compare it for inequality, not for growth.
    return editConfig(state, [](Config &c) { c = Config{}; });
}

ConfigPtr configThumbnailsWritten(const ConfigPtr &state, const HeadshotThumbnailsWritten &)
{
    // The count makes the content differ, so this action gives a new state although no selection
    // moved.
    return editConfig(state, [](Config &c) { ++c.thumbnailBatchesWritten; });
}

ConfigPtr configSelectPreset(const ConfigPtr &state, const SelectPreset &a)
{
    return editConfig(state, [&](Config &c) {
        c.selectedPresetId = a.presetId;
        // The nested presets go even when the same preset is selected again.
        c.nestedPresets = {};
    });
}

ConfigPtr configSetNestedPresets(const ConfigPtr &state, const SetNestedPresets &a)
{
    return editConfig(state, [&](Config &c) {
        // Only the uids are kept, duplicates included. Order counts in the comparison, so going
        // from A, B to B, A is a change.
        std::vector<std::string> uids;
        uids.reserve(a.presets.size());
        for (const PresetModel &preset : a.presets)
            uids.push_back(preset.uid);
        c.nestedPresets = std::move(uids);
    });
}

ConfigPtr configAddNewPreset(const ConfigPtr &state, const AddNewPreset &a)
{
    // Unlike SelectPreset, this leaves the nested presets in place.
    return editConfig(state, [&](Config &c) { c.selectedPresetId = a.preset.uid; });
}

ConfigPtr configRemovePreset(const ConfigPtr &state, const RemovePreset &a)
{
    return editConfig(state, [&](Config &c) {
        // Removes each occurrence and keeps the order of the rest: removing p1 from p1, p2, p1
        // leaves p2. This happens whether or not the preset is the selected one.
        std::erase(c.nestedPresets, a.presetId);
        if (c.selectedPresetId == a.presetId)
            c.selectedPresetId.clear();
    });
}

ConfigPtr configDuplicateTrack(const ConfigPtr &state, const DuplicateTrack &a)
{
    return editConfig(state, [&](Config &c) { c.selectedTrackRef = a.newTrackRef; });
}

ConfigPtr configAddNewTrack(const ConfigPtr &state, const AddNewTrack &a)
{
    return editConfig(state, [&](Config &c) { c.selectedTrackRef = a.track.ref; });
}

ConfigPtr configSelectTrack(const ConfigPtr &state, const SelectTrack &a)
{
    return editConfig(state, [&](Config &c) { c.selectedTrackRef = a.trackRef; });
}

// Removing any track or artist clears the selection and the nested presets, whichever one was
// removed.
ConfigPtr configRemoveTrack(const ConfigPtr &state, const RemoveTrack &)
{
    // The selected artist and the selected preset stay.
    return editConfig(state, [](Config &c) {
        c.selectedTrackRef = TrackRef{};
        c.nestedPresets = {};
    });
}

ConfigPtr configAddNewActor(const ConfigPtr &state, const AddNewActor &a)
{
    return editConfig(state, [&](Config &c) { c.selectedActorRef = a.actor.ref; });
}

ConfigPtr configSelectActor(const ConfigPtr &state, const SelectActor &a)
{
    return editConfig(state, [&](Config &c) { c.selectedActorRef = a.actorRef; });
}

ConfigPtr configRemoveActor(const ConfigPtr &state, const RemoveActor &)
{
    return editConfig(state, [](Config &c) {
        c.selectedActorRef = ActorRef{};
        c.nestedPresets = {};
    });
}

using ConfigHandlers = ReducerTable<ConfigPtr>;

// Built on the first call and then reused. Each entry ties an action type to the function that
// reduces it, so a new function here takes effect only once it has an entry.
const ConfigHandlers &configHandlers()
{
    static const ConfigHandlers table{
        ConfigHandlers::on<CreateNewShowFile, configReset<CreateNewShowFile>>(),
        ConfigHandlers::on<ImportShowData, configReset<ImportShowData>>(),
        ConfigHandlers::on<HeadshotThumbnailsWritten, configThumbnailsWritten>(),
        ConfigHandlers::on<SelectPreset, configSelectPreset>(),
        ConfigHandlers::on<SetNestedPresets, configSetNestedPresets>(),
        ConfigHandlers::on<AddNewPreset, configAddNewPreset>(),
        ConfigHandlers::on<RemovePreset, configRemovePreset>(),
        ConfigHandlers::on<DuplicateTrack, configDuplicateTrack>(),
        ConfigHandlers::on<AddNewTrack, configAddNewTrack>(),
        ConfigHandlers::on<SelectTrack, configSelectTrack>(),
        ConfigHandlers::on<RemoveTrack, configRemoveTrack>(),
        ConfigHandlers::on<AddNewActor, configAddNewActor>(),
        ConfigHandlers::on<SelectActor, configSelectActor>(),
        ConfigHandlers::on<RemoveActor, configRemoveActor>(),
    };
    return table;
}

} // namespace

ConfigEditorStatePtr configEditorStateReducer(const ConfigEditorStatePtr &state,
                                              const Action &action)
{
    return configHandlers().reduce(state, action);
}

} // namespace tavrel
