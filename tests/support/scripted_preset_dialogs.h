#pragma once

#include "app/services/preset_dialogs.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tavrel::testing {

struct PresetDialogCall
{
    // "addNewPreset", "deletePreset" or "combinePresets".
    std::string dialog;
    // The name the dialog was given ("" for the create dialog).
    std::string name;
    // The combine dialog's current combination and all presets, as uids.
    std::vector<std::string> nestedUids;
    std::vector<std::string> allUids;
};

// Each preset dialog gives the next queued answer of its kind at once; with none queued it
// counts as dismissed (no result).
class ScriptedPresetDialogs final : public PresetDialogs
{
public:
    QFuture<std::optional<AddNewPresetDialogResult>> showAddNewPresetDialog() override;
    QFuture<std::optional<bool>> showDeletePresetDialog(std::string name) override;
    QFuture<std::optional<CombinePresetsDialogResult>>
    showCombinePresetsDialog(std::string presetName, std::vector<PresetModel> nestedPresets,
                             std::vector<PresetModel> allPresets) override;

    void queueNewPreset(std::optional<AddNewPresetDialogResult> answer)
    {
        m_newPresets.push_back(std::move(answer));
    }
    void queueConfirmation(std::optional<bool> answer) { m_confirmations.push_back(answer); }
    void queueCombination(std::optional<CombinePresetsDialogResult> answer)
    {
        m_combinations.push_back(std::move(answer));
    }

    std::vector<PresetDialogCall> calls;

private:
    std::deque<std::optional<AddNewPresetDialogResult>> m_newPresets;
    std::deque<std::optional<bool>> m_confirmations;
    std::deque<std::optional<CombinePresetsDialogResult>> m_combinations;
};

} // namespace tavrel::testing
