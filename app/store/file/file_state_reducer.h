#pragma once

#include "app/store/action.h"
#include "app/store/file/file_state.h"
#include "core/models/font_model.h"

#include <vector>

namespace tavrel {

// The next file slice; the very pointer it was given for an action that changes nothing.
FileStatePtr fileStateReducer(const FileStatePtr &state, const Action &action);

// A sorted copy of the fonts by family name, compared code unit by code unit (upper-case initials
// before lower-case ones); fonts of one family keep their order.
std::vector<FontModel> sortedByFamilyName(const std::vector<FontModel> &fonts);

} // namespace tavrel
