#pragma once

#include "app/store/tour/tour_step.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace tavrel {

struct AppState;

// The advance predicate of the step on screen, held by the tour trigger middleware; no reducer
// reacts to it.
struct SetTourTrigger
{
    static constexpr std::string_view kName = "SetTourTrigger";
    TourAdvancePredicate predicate;
    // The step the predicate belongs to: the trigger fires only while the tour is on it.
    std::int64_t stepIndex = -1;
};

struct ClearTourTrigger
{
    static constexpr std::string_view kName = "ClearTourTrigger";
};

// Replaces the whole state by a tour step's state (with the tour running); no slice reducer runs.
struct ApplyTourState
{
    static constexpr std::string_view kName = "ApplyTourState";
    std::shared_ptr<const AppState> appState;
};

// Tour index 0, not touring.
struct EndTour
{
    static constexpr std::string_view kName = "EndTour";
};

} // namespace tavrel
