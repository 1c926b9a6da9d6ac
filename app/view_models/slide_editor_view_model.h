#pragma once

#include "app/editor_types/editor_enums.h"
#include "app/editor_types/property_values.h"
#include "app/editor_types/trio_tool_selection.h"
#include "core/elements/element_map.h"
#include "core/elements/element_ref.h"
#include "core/elements/layout_element_model.h"
#include "core/models/actor_model.h"
#include "core/models/cast_change_model.h"
#include "core/models/font_model.h"
#include "core/models/identities.h"
#include "core/models/ordered_map.h"
#include "core/models/ordered_set.h"
#include "core/models/preset_model.h"
#include "core/models/subtitle_field_model.h"
#include "core/models/track_index.h"
#include "core/models/track_model.h"
#include "core/slides/slide_model.h"

#include <QPointF>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavrel {

// The geometry of one block as the canvas reports it at the end of a gesture.
struct LayoutBlock;

// Which elements an edit from the drawer's cards goes to: the selected elements, or those with
// the children of selected groups and the open container (the container card's edits).
enum class DrawerEditTargets { selection, selectionWithContainers };

// The three tool bars of the editor.
struct SlideEditorToolbarViewModel
{
    SlideEditorTool selectedTool = SlideEditorTool::pointer;
    TrioToolSelection selectedTrioTool;
    std::string selectedPresetId;
    std::vector<PresetModel> presets;
    std::string selectedSlideId;
    std::int64_t zoomPercent = 100;
    bool showGrid = false;
    bool canCombinePreset = false;

    std::function<void()> onZoomOut;
    std::function<void()> onZoomIn;
    std::function<void(const std::string &presetId)> onPresetSelected;
    std::function<void()> onAddSlide;
    std::function<void(SlideEditorTool, TrioToolSelection)> onToolSelected;
    std::function<void()> onToggleGrid;
    std::function<void()> onCombinePresets;
    std::function<void()> onFitToWindow;
    std::function<void()> onUndo;
    std::function<void()> onRedo;
};

// Everything the editor screen shows, and one callback per editing operation. Callbacks read
// the selected slide, the selection and the open element from the store when they run.
struct SlideEditorViewModel
{
    using RefSet = OrderedSet<ElementRef>;

    std::int64_t slideWidth = 1920;
    std::int64_t slideHeight = 1080;
    std::vector<TrackOrDividerViewModel> trackViewModels;
    OrderedMap<std::string, SlideModel> slides;
    OrderedMap<TrackRef, TrackModel> tracks;
    OrderedMap<ActorRef, ActorModel> actors;
    OrderedMap<std::string, TrackRef> trackRefsByName;
    std::int64_t zoomPercent = 100;
    bool showGrid = false;
    ElementRef openElementId;
    CastChangeModel castChange;
    RefSet selectedElementIds;
    std::string selectedSlideId;
    SlideEditorToolbarViewModel toolbarViewModel;
    SlideEditorTool selectedTool = SlideEditorTool::pointer;
    SlideEditorDrawerDisplay drawerDisplay = SlideEditorDrawerDisplay::slideProperties;
    ElementRef containerizingId;
    std::vector<FontModel> requiredFonts;
    OrderedMap<std::string, SubtitleFieldModel> subtitleFields;

    std::function<void(const std::string &slideId)> onSlideSelected;
    std::function<void(const RefSet &)> onSelectionChanged;
    std::function<void(const OrderedMap<ElementRef, LayoutBlock> &)> onElementsChanged;
    std::function<void(double x, double y, SlideEditorTool, TrioToolSelection)> onPlaceElement;
    std::function<void(const std::vector<ElementRef> &, ElementProperty,
                       const ElementPropertyValue &)>
        onElementPropertiesChanged;
    // An edit from the drawer's cards, for the selection and the slide as they are when it runs.
    std::function<void(DrawerEditTargets, ElementProperty, const ElementPropertyValue &)>
        onSelectionPropertyChanged;
    std::function<void(const std::vector<LayoutElementModel> &, ElementAlignmentAction)> onAlign;
    std::function<void(SlideProperty, const ElementPropertyValue &)> onSlidePropertyChanged;
    std::function<void(std::int64_t oldIndex, std::int64_t newIndex)> onSlidesReordered;
    // Without ids the selection is deleted.
    std::function<void(const std::optional<RefSet> &ids)> onDelete;
    std::function<void()> onCopy;
    // Without a position the paste keeps the copied places (or the open parent's centre).
    std::function<void(const std::optional<QPointF> &position)> onPaste;
    std::function<void()> onGroup;
    std::function<void()> onUngroup;
    std::function<void(const ElementRef &)> onOpenElement;
    std::function<void()> onCloseElement;
    std::function<void(const ElementRef &item, std::int64_t oldIndex, std::int64_t newIndex)>
        onReorderContainerItems;
    std::function<void(const ElementRef &container)> onEnterContainerizing;
    std::function<void()> onExitContainerizing;
    std::function<void()> onGoToFontSetup;
    std::function<void(ElementDistributeAction, const std::vector<ElementRef> &)> onDistribute;
    std::function<void()> onDeleteSlide;
    std::function<void()> onDuplicateSlide;
    std::function<void()> onUndo;
    std::function<void()> onRedo;
    std::function<void()> onSelectAll;
    std::function<void(const ElementRef &)> onEditElement;
    std::function<void(ElementHardMoveAction, const std::vector<ElementRef> &)> onHardMove;
    std::function<void(ElementArrangeAction)> onArrange;
    bool hasCopiedElements = false;
    std::function<void()> onEvictFromContainer;
    std::function<void()> onAddSelectionToContainer;
    bool isChoosingContainer = false;
    std::function<void()> onCancelChoosing;
    std::function<void()> onFinishEditing;
    std::function<void()> onEscape;
    std::function<void()> onClearBackgroundImage;
    // The text typed into an open text element, for the slide and element it was opened on
    // (the selection may have moved on by the time it is stored).
    std::function<void(const std::string &slideId, const ElementRef &, const std::string &text)>
        onOpenTextCommitted;
};

} // namespace tavrel
