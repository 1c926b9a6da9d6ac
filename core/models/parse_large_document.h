#pragma once

#include "core/models/json_fields.h"

#include <string_view>

namespace tavrel::json {

// Parses a document exactly as parseDocument does (same values and key order, duplicate keys
// keeping the last value at the first position, the same depth cap and errors), in time linear
// in the size of its objects: ordered_json's own parser searches every object for each key it
// adds, which makes a show of thousands of artists take quadratic time to read.
Json parseLargeDocument(std::string_view text);

} // namespace tavrel::json
