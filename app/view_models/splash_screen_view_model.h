#pragma once

#include <functional>
#include <string>

namespace tavrel {

// What the splash screen's buttons ask for; each starts one action.
struct SplashScreenViewModel
{
    std::function<void()> onNewShow;
    std::function<void()> onOpenShow;
    // With the backup's file name, "Untitled" for an untitled one.
    std::function<void(const std::string &fileName)> onRecoverShow;
    std::function<void()> onManageLumenos;
    std::function<void()> onOpenDemoShow;
};

} // namespace tavrel
