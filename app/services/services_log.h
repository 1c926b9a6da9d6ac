#pragma once

#include "core/logging/log_fallback.h"

#include <exception>
#include <string_view>
#include <utility>

namespace tavrel {

// Runs program code from a slot, timer or completion callback: an exception never crosses the
// Qt event loop, it is logged instead.
template <class Fn> void runGuarded(std::string_view where, Fn &&fn) noexcept
{
    try {
        std::forward<Fn>(fn)();
    } catch (...) {
        logSevere(where, std::current_exception());
    }
}

} // namespace tavrel
