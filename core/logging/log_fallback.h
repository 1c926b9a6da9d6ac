#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace tavrel {

// The text of a caught exception for a log line ("no error" for none).
std::string describeException(std::exception_ptr error);

// Log lines on the "GENERAL" logger, or on the Qt message log while logging is not up (early
// start-up, tests). They never throw: they are called from the edges of the event loop.
void logSevere(std::string_view message, std::exception_ptr error) noexcept;
void logWarning(std::string_view message, std::string_view error) noexcept;

} // namespace tavrel
