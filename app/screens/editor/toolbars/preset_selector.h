#pragma once

#include "core/models/preset_model.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QPushButton;

namespace tavrel {

struct PresetSelectorViewModel
{
    bool canCombine = false;
    // "" for none.
    std::string selectedPresetId;
    std::vector<PresetModel> presets;
    std::function<void(const std::string &presetId)> onPresetSelected;
    std::function<void()> onCombinePresets;
};

// Chooses the cast change the canvas shows ("editor.presetSelector"): a drop-down 260 by 24
// (".dropdown") whose first entry "Select Preset" chooses no preset, then every preset with its
// colour tag; under it, while presets can be combined, the text button
// "Display combined with.." (".combine"). Both give the focus back before their callback.
class PresetSelector final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDropdownWidth = 260;
    static constexpr int kDropdownHeight = 24;

    explicit PresetSelector(std::function<void()> onReturnFocus, QWidget *parent = nullptr);

    void apply(PresetSelectorViewModel params);

    QComboBox *dropdown() const { return m_dropdown; }
    QPushButton *combineButton() const { return m_combine; }

private:
    std::function<void()> m_onReturnFocus;
    PresetSelectorViewModel m_params;
    // The entries shown, to rebuild them only when the presets change.
    std::vector<PresetModel> m_shownPresets;
    QComboBox *m_dropdown = nullptr;
    QPushButton *m_combine = nullptr;
};

} // namespace tavrel
