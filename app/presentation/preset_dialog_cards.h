#pragma once

#include "app/presentation/artist_track_dialogs.h"
#include "app/presentation/setup_dialog_card.h"
#include "app/services/preset_dialogs.h"

#include <optional>
#include <string>
#include <vector>

class QLineEdit;

namespace tavrel {

class PresetNesting;

// "Create new preset": a name, which may stay empty (the action names such a preset). "Create"
// and Enter close it with the name. Named "dialog.addNewPreset".
class AddNewPresetDialog final : public SetupDialogCard<AddNewPresetDialogResult>
{
    Q_OBJECT

public:
    explicit AddNewPresetDialog(OnClose onClose, QWidget *parent = nullptr);

private:
    void commit();

    QLineEdit *m_name = nullptr;
};

// "Delete <name>" before a preset is deleted. Named "dialog.deletePreset".
class DeletePresetDialog final : public DeleteConfirmationDialog
{
    Q_OBJECT

public:
    DeletePresetDialog(const std::string &name, OnClose onClose, QWidget *parent = nullptr);
};

// "Combine <name> with..": edits a copy of the combination; the show changes only when the
// caller acts on "Combine". Named "dialog.combinePresets"; its buttons ".affirmative",
// ".negative" and ".goToSettings".
class CombinePresetsDialog final : public SetupDialogCard<CombinePresetsDialogResult>
{
    Q_OBJECT

public:
    CombinePresetsDialog(const std::string &presetName, std::vector<PresetModel> nestedPresets,
                         std::vector<PresetModel> allPresets, OnClose onClose,
                         QWidget *parent = nullptr);

private:
    // The edited list, or the current combination while nothing was edited.
    std::vector<PresetModel> shownCombination() const;
    void onPresetNested(const std::string &uid);
    void onPresetDeNested(const std::string &uid);
    void showCombination();

    std::vector<PresetModel> m_current;
    std::vector<PresetModel> m_allPresets;
    std::optional<std::vector<PresetModel>> m_edited;
    PresetNesting *m_nesting = nullptr;
};

} // namespace tavrel
