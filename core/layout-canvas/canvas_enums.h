#pragma once

#include "core/enum-converters/enum_words.h"

#include <array>
#include <string>

namespace tavrel {

// The frame of an ordinary block, and the thin one of the block open for editing.
enum class DragBoxType { full, min };

enum class ResizeHandleLocation {
    topLeft,
    topCenter,
    topRight,
    middleRight,
    bottomRight,
    bottomCenter,
    bottomLeft,
    middleLeft,
};

inline constexpr ResizeHandleLocation kAllResizeHandles[] = {
    ResizeHandleLocation::topLeft,     ResizeHandleLocation::topCenter,
    ResizeHandleLocation::topRight,    ResizeHandleLocation::middleRight,
    ResizeHandleLocation::bottomRight, ResizeHandleLocation::bottomCenter,
    ResizeHandleLocation::bottomLeft,  ResizeHandleLocation::middleLeft,
};

// "DragBoxType.full", "ResizeHandleLocation.topLeft".
template <> struct EnumWords<DragBoxType>
{
    static constexpr std::string_view kTypeName = "DragBoxType";
    static constexpr std::array<std::string_view, 2> kValueNames = {"full", "min"};
    static constexpr std::string_view kOutsideName = "min";
};

template <> struct EnumWords<ResizeHandleLocation>
{
    static constexpr std::string_view kTypeName = "ResizeHandleLocation";
    static constexpr std::array<std::string_view, 8> kValueNames = {
        "topLeft",     "topCenter",    "topRight",   "middleRight",
        "bottomRight", "bottomCenter", "bottomLeft", "middleLeft"};
    static constexpr std::string_view kOutsideName = "";
};

// Which edge a handle drives on each axis.
enum class HorizontalEdge { none, left, right };
enum class VerticalEdge { none, top, bottom };
HorizontalEdge horizontalEdgeOf(ResizeHandleLocation handle);
VerticalEdge verticalEdgeOf(ResizeHandleLocation handle);

// topLeft <-> bottomRight, topCenter <-> bottomCenter, topRight <-> bottomLeft,
// middleRight <-> middleLeft.
ResizeHandleLocation oppositeHandle(ResizeHandleLocation handle);
// Left and right exchanged; the centre handles of the top and bottom edges stay.
ResizeHandleLocation horizontalMirror(ResizeHandleLocation handle);
// Top and bottom exchanged; the middle handles of the left and right edges stay.
ResizeHandleLocation verticalMirror(ResizeHandleLocation handle);
// The handle the pointer holds after its edges passed the opposite ones.
ResizeHandleLocation getOpposingResizeHandle(ResizeHandleLocation handle, bool xCrossed,
                                             bool yCrossed);

} // namespace tavrel
