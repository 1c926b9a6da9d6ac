#pragma once

#include "core/models/font_model.h"

#include <string_view>
#include <vector>

namespace tavrel {

// Adds the font to the loaded fonts (by uid) and to the manifest's required fonts, which are then
// sorted by family name (slices fontsState and fileState).
struct AddFont
{
    static constexpr std::string_view kName = "AddFont";
    FontModel font;
};

// The fonts registered when a show was opened, replacing the loaded fonts.
struct SetLoadedFonts
{
    static constexpr std::string_view kName = "SetLoadedFonts";
    std::vector<FontModel> fonts;
};

} // namespace tavrel
