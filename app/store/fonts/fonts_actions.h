#pragma once

#include "app/store/common_actions.h"
#include "core/models/font_model.h"

#include <string_view>
#include <vector>

namespace tavrel {

// The fonts registered when a show was opened, replacing the loaded fonts.
struct SetLoadedFonts
{
    static constexpr std::string_view kName = "SetLoadedFonts";
    std::vector<FontModel> fonts;
};

} // namespace tavrel
