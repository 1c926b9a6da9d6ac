#pragma once

#include "core/models/preset_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavrel {

struct PresetNestingInputs
{
    // The base preset, left out of every row's options; none offers every preset.
    std::optional<std::string> basePresetId;
    // The presets combined with the base, in order.
    std::vector<PresetModel> nestedPresets;
    // Every preset of the show, in its order.
    std::vector<PresetModel> allPresets;
    std::function<void(const std::string &uid)> onPresetNested;
    std::function<void(const std::string &uid)> onPresetDeNested;
};

// The rows of drop-downs that edit a combination of presets: one per combined preset, then one
// that adds a preset while any is left. It only reports what was chosen or removed; the owner
// changes the list and hands it back. Rows are named "presetNesting.row.<i>" with ".label",
// ".selector" and ".remove"; the text shown with fewer than two presets "presetNesting.fallback".
class PresetNesting final : public QWidget
{
    Q_OBJECT

public:
    explicit PresetNesting(QWidget *parent = nullptr);

    // Builds the rows anew; the old ones go once control is back in the event loop, as this may
    // run inside a row's own signal.
    void setInputs(PresetNestingInputs inputs);

private:
    PresetNestingInputs m_inputs;
    QPointer<QWidget> m_content;
};

} // namespace tavrel
