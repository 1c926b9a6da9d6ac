#pragma once

#include "core/models/identities.h"
#include "core/models/ordered_map.h"
#include "core/models/track_index.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavrel {

struct AppState;

// The artist's subtitle values, field uid to text; empty when the artist does not exist.
OrderedMap<std::string, std::string> selectSubtitleFieldValues(const AppState &state,
                                                               const ActorRef &actor);

// The show's track list as display rows, one per entry in list order.
std::vector<TrackOrDividerViewModel> selectTrackViewModels(const AppState &state);

// Where a new or duplicated track goes in the track list: right after the selected track's
// entry, or at the end when nothing is selected or the list is empty. A selected track that has
// no entry gives 0 (first).
std::int64_t selectTrackInsertIndex(const AppState &state);

} // namespace tavrel
