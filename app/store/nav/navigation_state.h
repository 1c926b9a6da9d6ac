#pragma once

#include "app/editor_types/editor_enums.h"

#include <memory>

namespace tavrel {

// The main destination and the page of the show setup. A default-built record is the initial one.
struct NavigationState
{
    PrimaryRoute primaryRoute = PrimaryRoute::fileManager;
    ShowSetupPage showSetupPage = ShowSetupPage::artists;

    static std::shared_ptr<const NavigationState> initial()
    {
        return std::make_shared<const NavigationState>();
    }
};

using NavigationStatePtr = std::shared_ptr<const NavigationState>;

} // namespace tavrel
