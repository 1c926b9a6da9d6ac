#pragma once

#include "core/enum-converters/element_enums.h"
#include "core/models/color_model.h"

#include <string>

namespace tavrel {

inline constexpr Argb kOpaqueBlack = 0xff000000;

// The style shared by the three text kinds (text, artist name, track name); the renderer and the
// in-place text editor draw with it. Sizes and offsets are in slide units.
struct TextElementStyle
{
    TextAlign alignment = TextAlign::center;
    Argb color = kOpaqueBlack;
    std::string fontFamily = "Arial";
    double fontSize = 48.0;
    bool bold = false;
    bool italics = false;
    bool underline = false;
    double shadowXOffset = 0.0;
    double shadowYOffset = 0.0;
    Argb shadowColor = kOpaqueBlack;
    double shadowBlurRadius = 0.0;

    friend bool operator==(const TextElementStyle &, const TextElementStyle &) = default;
};

} // namespace tavrel
