/*
 * Derives the cast change to display from the selected preset and the presets nested with it,
 * reading both the show and the config editor slices.
 */
#include "app/store/selectors/cast_change_selectors.h"

#include "app/store/app_state.h"
#include "core/models/combined_assignments.h"

namespace tavrel {

// Keeps the order of the uids and skips any that no longer match a preset.
std::vector<PresetModel> selectNestedPresets(const AppState &state)
{
    const PresetMap &presets = state.showState->presets;
    const std::vector<std::string> &uids = state.configEditorState->nestedPresets;
    std::vector<PresetModel> nested;
    nested.reserve(uids.size());
    for (const std::string &uid : uids) {
        if (const PresetModel *preset = presets.find(uid))
            nested.push_back(*preset);
    }
    return nested;
}

CastChangeModel selectDisplayedCastChange(const AppState &state)
{
    // The same combination the assignment editor shows.
    const PresetModel *selected =
        state.showState->presets.find(state.configEditorState->selectedPresetId);
    // The selected preset is null here when its id matches none.
    return toCastChange(buildCombinedAssignments(selected, selectNestedPresets(state)));
}

} // namespace tavrel
