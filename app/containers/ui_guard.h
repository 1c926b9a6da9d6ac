#pragma once

#include <exception>
#include <string_view>

namespace tavrel {

// Logs an exception caught at the edge of the event loop: SEVERE on "GENERAL" when logging
// runs, else the Qt message log. Never throws.
void logUiError(std::string_view where, std::exception_ptr error) noexcept;

// Runs program code from a slot, timer or completion callback, so that no exception crosses the
// Qt event loop.
template <class F> void guardUi(std::string_view where, F &&function) noexcept
{
    try {
        function();
    } catch (...) {
        logUiError(where, std::current_exception());
    }
}

} // namespace tavrel
