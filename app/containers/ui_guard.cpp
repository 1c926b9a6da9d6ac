/*
 * Logs a caught error and swallows whatever that throws itself, as leaving a noexcept function
 * would terminate the program.
 */
#include "app/containers/ui_guard.h"

#include "core/logging/log_fallback.h"

#include <string>

namespace tavrel {

void logUiError(std::string_view where, std::exception_ptr error) noexcept
{
    try {
        logSevere("Unhandled error in " + std::string(where), error);
    } catch (...) {
    }
}

} // namespace tavrel
