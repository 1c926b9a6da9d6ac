#pragma once

#include "app/effects/async/async_action.h"

#include <functional>
#include <string>

namespace tavrel {

class ActivationManager;

inline constexpr const char *kLaunchFileErrorMessage = "An error occurred opening the file.";

// What the start screen lends the opened-file handling: whether it is showing, and how to
// leave it for the home screen. Empty parts mean no start screen.
struct StartScreenExit
{
    std::function<bool()> isShown;
    std::function<void()> leave;
};

// Installs the manager's handler for files opened while the program runs, replacing any
// earlier one: each path asks the unsaved-changes question and, on "Yes", opens the file when
// it exists. While the start screen shows, the file then leaves it for the editor as a launch
// file does. The manager must not call the handler once the store is gone.
AsyncAction setupActivationHandler(ActivationManager &manager, StartScreenExit startScreen = {});

// Opens the file that launched the program; whatever the outcome (a failure noticed with
// kLaunchFileErrorMessage), the editor follows and the start screen is left.
AsyncAction loadShowfileOnStartup(std::string path, StartScreenExit startScreen = {});

// Asks the manager for the file that launched the program and, when there is one, dispatches
// loadShowfileOnStartup with it: the start screen's step once the first run is settled.
AsyncAction openLaunchFileIfAny(ActivationManager &manager, StartScreenExit startScreen = {});

} // namespace tavrel
