#pragma once

#include "core/models/cast_change_model.h"
#include "core/models/preset_model.h"

#include <vector>

namespace tavrel {

struct AppState;

// The presets combined onto the selected preset, in the order of configEditorState's
// nestedPresets. A uid that names no preset of the show (the reducers never leave one behind) is
// skipped.
std::vector<PresetModel> selectNestedPresets(const AppState &state);

// The cast change every slide view shows: the selected preset's cast change with the nested
// presets' laid over it in order, their "UNASSIGNED" entries skipped. The empty cast change when
// the selected preset does not exist (after it was removed).
CastChangeModel selectDisplayedCastChange(const AppState &state);

} // namespace tavrel
