#pragma once

#include "app/editor_types/editor_enums.h"
#include "app/services/setup_dialog_results.h"
#include "core/models/preset_model.h"

#include <QFuture>

#include <optional>
#include <string>
#include <vector>

namespace tavrel {

// How the combine dialog closed: commit carries the combination it showed, cancel and
// goToSettings an empty list.
struct CombinePresetsDialogResult
{
    CombinePresetsDialogResultType type = CombinePresetsDialogResultType::cancel;
    std::vector<PresetModel> presets;
};

// The dialogs of the presets (cast changes). Every future finishes with the dialog's outcome, or
// nullopt when it was dismissed or no dialog host is mounted (then nothing is shown).
class PresetDialogs
{
public:
    virtual ~PresetDialogs() = default;

    // The name as typed, possibly empty.
    virtual QFuture<std::optional<AddNewPresetDialogResult>> showAddNewPresetDialog() = 0;
    // true for "Delete", false for "Cancel".
    virtual QFuture<std::optional<bool>> showDeletePresetDialog(std::string name) = 0;
    // presetName: the base preset's; nestedPresets: the presets combined with it now;
    // allPresets: every preset of the show, in its order.
    virtual QFuture<std::optional<CombinePresetsDialogResult>>
    showCombinePresetsDialog(std::string presetName, std::vector<PresetModel> nestedPresets,
                             std::vector<PresetModel> allPresets) = 0;
};

} // namespace tavrel
