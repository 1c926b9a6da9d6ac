#pragma once

#include "app/effects/async/async_action.h"

#include <functional>

namespace tavrel {

// The window's close request: offers to save unsaved changes ("Close Orvant"), then closes the
// log and ends the device search under "Shutting down", stops the backups, waits for the
// storage's queued writes and only then calls closeWindow. Cancelling, a failed or cancelled
// save, or an error of a shut-down step (raised after the busy dialog) leaves the window open.
// A second request while one is running does nothing.
AsyncAction handleApplicationClose(std::function<void()> closeWindow);

} // namespace tavrel
