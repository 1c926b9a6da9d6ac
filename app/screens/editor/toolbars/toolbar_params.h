#pragma once

#include "app/editor-types/editor_enums.h"
#include "app/editor-types/trio_tool_selection.h"
#include "core/models/preset_model.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrel {

// What the editor's three tool bars show and whom they tell: the fields of the editor's tool-bar
// view model, in its order. An empty callback disables the control that would call it.
struct SlideEditorToolbarParams
{
    SlideEditorTool selectedTool = SlideEditorTool::pointer;
    TrioToolSelection selectedTrioTool;
    // "" for none.
    std::string selectedPresetId;
    // In the show's order.
    std::vector<PresetModel> presets;
    // "" when no slide is selected: the tools, undo and redo are then disabled.
    std::string selectedSlideId;
    std::int64_t zoomPercent = 100;
    bool showGrid = false;
    bool canCombinePreset = false;

    std::function<void()> onZoomOut;
    std::function<void()> onZoomIn;
    std::function<void(const std::string &presetId)> onPresetSelected;
    std::function<void()> onAddSlide;
    std::function<void(SlideEditorTool tool, TrioToolSelection trioParts)> onToolSelected;
    std::function<void()> onToggleGrid;
    std::function<void()> onCombinePresets;
    std::function<void()> onFitToWindow;
    std::function<void()> onUndo;
    std::function<void()> onRedo;
};

} // namespace tavrel
