#pragma once

#include "core/models/json_fields.h"

#include <string_view>

namespace tavrel::json {

// The parser behind parseDocument, which is the one to call. It gives what ordered_json's own
// parser gives (values, key order, a repeated key keeping the last value at the first key's
// position, its error texts) with the depth cap of parseDocument, in time linear in the size of
// its objects: ordered_json's parser searches every object for each key it adds, which makes a
// show of thousands of artists take quadratic time to read.
Json parseLargeDocument(std::string_view text);

} // namespace tavrel::json
