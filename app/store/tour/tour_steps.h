#pragma once

#include "app/store/app_state.h"

#include <QSizeF>

#include <cstdint>

namespace tavrel {

inline constexpr std::int64_t kFirstTourStep = 0;
inline constexpr std::int64_t kLastTourStep = 20;

// The whole state of tour step `index`, built from `state`: the tour slice on that step with its
// card, and the screen, page, selection and open slide the step shows. `windowSize` is the home
// page's logical size, which some marks are placed by. An index outside the steps gives `state`
// itself. The show and the slides are never changed; a show with fewer artists, tracks, presets
// or slides than the demonstration show gets the nearest it has (the last slide for a missing
// third one), and a step whose request the show cannot meet moves on with Next instead.
AppStatePtr getTourState(const AppStatePtr &state, std::int64_t index, QSizeF windowSize);

} // namespace tavrel
