#pragma once

#include <chrono>
#include <string>

namespace tavrel {

// How long ago something happened, in words: "a moment ago", "5 minutes ago", "about a year
// ago". A negative time (a clock set back) reads as a moment.
std::string timeAgo(std::chrono::seconds elapsed);

} // namespace tavrel
