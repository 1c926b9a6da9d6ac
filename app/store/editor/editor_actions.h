#pragma once

#include "app/editor_types/editor_enums.h"
#include "app/store/editor/slide_editor_state.h"
#include "app/store/element_ref_set.h"
#include "core/elements/element_ref.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrel {

// Sets the tool and the trio parts; the drawer shows element properties; the container modes end.
struct SelectTool
{
    static constexpr std::string_view kName = "SelectTool";
    SlideEditorTool tool = SlideEditorTool::pointer;
    TrioToolSelection trioSelection;
};

// The selection becomes elementIds; the open element stays open only if every id descends from it.
struct SelectElements
{
    static constexpr std::string_view kName = "SelectElements";
    ElementRefSet elementIds;
};

// Selects the slide, empties the selection and ends the modes and the open element.
struct SelectSlide
{
    static constexpr std::string_view kName = "SelectSlide";
    std::string slideId;
};

// Sets the open element (empty for none) and the selection together.
struct SetOpenElementId
{
    static constexpr std::string_view kName = "SetOpenElementId";
    ElementRef openElementId;
    ElementRefSet selectedElementIds;
};

struct SlideEditorEscape
{
    static constexpr std::string_view kName = "SlideEditorEscape";
};

struct ExitContainerizationMode
{
    static constexpr std::string_view kName = "ExitContainerizationMode";
};

// Choosing a container starts for the elements waiting for one.
struct EnterContainerChoosingMode
{
    static constexpr std::string_view kName = "EnterContainerChoosingMode";
    ElementRefSet elementIds;
};

struct CancelContainerChoosingMode
{
    static constexpr std::string_view kName = "CancelContainerChoosingMode";
};

struct SetEditorShowGrid
{
    static constexpr std::string_view kName = "SetEditorShowGrid";
    bool showGrid = false;
};

// With `stepped`, the zoom moves to the next multiple of ten in the direction of the change;
// either way it is kept within 10 to 300.
struct SetZoomPercent
{
    static constexpr std::string_view kName = "SetZoomPercent";
    std::int64_t percent = 100;
    bool stepped = false;
};

} // namespace tavrel
