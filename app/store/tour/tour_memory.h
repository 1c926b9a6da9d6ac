#pragma once

#include "app/store/tour/tour_step.h"

#include <cstdint>
#include <map>
#include <memory>

namespace tavrel {

struct AppState;

// What the running tour remembers outside the state: the states Back returns to and the armed
// trigger. One per store (shared by the copies of its services).
struct TourMemory
{
    // The whole state as it was when each step was left forwards, by step index.
    std::map<std::int64_t, std::shared_ptr<const AppState>> completedTourStates;
    // The advance predicate of the step on screen, and that step's index: it fires only while
    // the tour is still on that step.
    TourAdvancePredicate trigger;
    std::int64_t triggerStep = -1;
};

} // namespace tavrel
