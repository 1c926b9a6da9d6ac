/*
 * An immutable slice of the application state, shared by pointer, holding whether the tour runs,
 * its step index and that step's card.
 */
#pragma once

#include "app/store/tour/tour_step.h"

#include <cstdint>
#include <memory>

namespace tavrel {

// The guided tour's progress: steps 0 to 20.
struct TourState
{
    bool isTouring = false;
    std::int64_t currentStepIndex = 0;
    TourStep currentStep;

    static std::shared_ptr<const TourState> initial()
    {
        return std::make_shared<const TourState>();
    }
};

using TourStatePtr = std::shared_ptr<const TourState>;

} // namespace tavrel
