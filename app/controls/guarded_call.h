#pragma once

#include <functional>
#include <string_view>

namespace tavrel::controls {

// Runs a callback of the caller from an event handler: an exception must not cross the Qt event
// loop, so it is logged at SEVERE on "GENERAL" (or on the Qt message log before logging runs).
void callGuarded(std::string_view what, const std::function<void()> &callback);

} // namespace tavrel::controls
