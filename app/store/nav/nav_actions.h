#pragma once

#include "app/editor_types/editor_enums.h"

#include <string_view>

namespace tavrel {

struct ChangePrimaryRoute
{
    static constexpr std::string_view kName = "ChangePrimaryRoute";
    PrimaryRoute route = PrimaryRoute::fileManager;
};

// Shows the page within the setup destination.
struct SetShowSetupPage
{
    static constexpr std::string_view kName = "SetShowSetupPage";
    ShowSetupPage page = ShowSetupPage::artists;
};

// Switches to the setup destination and shows the page.
struct GoToShowSetupPage
{
    static constexpr std::string_view kName = "GoToShowSetupPage";
    ShowSetupPage page = ShowSetupPage::artists;
};

} // namespace tavrel
