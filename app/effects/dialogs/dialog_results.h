#pragma once

#include "app/services/setup_dialog_results.h"

#include <string_view>

namespace tavrel {

// The legal line of the start screen.
inline constexpr std::string_view kCopyrightText = "© 2026 Mordane";

} // namespace tavrel
