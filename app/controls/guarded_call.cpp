/*
 * Runs a callback and logs whatever it throws, of any type; an empty callback is skipped, as
 * calling it would throw.
 */
#include "app/controls/guarded_call.h"

#include "core/logging/log_fallback.h"

#include <exception>
#include <string>

namespace tavrel::controls {

void callGuarded(std::string_view what, const std::function<void()> &callback)
{
    if (!callback)
        return;
    try {
        callback();
    } catch (...) {
        logSevere("Unhandled error in " + std::string(what), std::current_exception());
    }
}

} // namespace tavrel::controls
