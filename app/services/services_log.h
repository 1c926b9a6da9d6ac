#pragma once

#include <exception>
#include <string_view>
#include <utility>

namespace tavrel {

// Logs the error at SEVERE on "GENERAL" (on standard error while logging is not up).
void logSevereError(std::string_view message, std::exception_ptr error) noexcept;

// Runs program code from a slot, timer or completion callback: an exception never crosses the
// Qt event loop, it is logged instead.
template <class Fn> void runGuarded(std::string_view where, Fn &&fn) noexcept
{
    try {
        std::forward<Fn>(fn)();
    } catch (...) {
        logSevereError(where, std::current_exception());
    }
}

} // namespace tavrel
