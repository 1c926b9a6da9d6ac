#pragma once

#include <string>

namespace tavrel {

// A new random version-4 UUID: 36 lowercase characters, no braces.
std::string getUid();

} // namespace tavrel
