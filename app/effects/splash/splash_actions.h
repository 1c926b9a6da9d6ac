#pragma once

#include "app/effects/async/async_action.h"

namespace tavrel {

// The name the demonstration show opens under.
inline constexpr const char *kDemoShowName = "Sunday in the Park with Friends";

// The splash screen's start buttons. Each leaves the splash screen for the home screen when it
// has a show to show, and schedules a silent update check.
AsyncAction newShowFromSplash();
// Stays on the splash screen when the panel is cancelled or the file refused.
AsyncAction openShowFromSplash();
// Opens the demonstration show, marked as the demo, on the file manager.
AsyncAction loadDemoShowFromSplash();
AsyncAction goToLumenosScreenFromSplash();

} // namespace tavrel
