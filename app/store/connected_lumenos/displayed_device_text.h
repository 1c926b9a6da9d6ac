#pragma once

#include <string>
#include <string_view>

namespace tavrel {

// A device's text as the screen shows it: the bidirectional controls (U+202A to U+202E, U+2066
// to U+2069, U+200E, U+200F, U+061C), with which a name could read as another string, are taken
// out. Requests to the device keep the text as it came.
std::string displayedDeviceText(std::string_view text);

} // namespace tavrel
