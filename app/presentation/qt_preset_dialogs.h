#pragma once

#include "app/services/preset_dialogs.h"

#include <QPointer>

namespace tavrel {

class DialogHost;

// The preset dialogs as cards of the window's dialog host, dismissed by a press outside them or
// Escape with no result.
class QtPresetDialogs final : public PresetDialogs
{
public:
    // nullptr: no window mounted.
    void setHost(DialogHost *host);

    QFuture<std::optional<AddNewPresetDialogResult>> showAddNewPresetDialog() override;
    QFuture<std::optional<bool>> showDeletePresetDialog(std::string name) override;
    QFuture<std::optional<CombinePresetsDialogResult>>
    showCombinePresetsDialog(std::string presetName, std::vector<PresetModel> nestedPresets,
                             std::vector<PresetModel> allPresets) override;

private:
    QPointer<DialogHost> m_host;
};

} // namespace tavrel
