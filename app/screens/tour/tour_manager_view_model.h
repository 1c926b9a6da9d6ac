#pragma once

#include "app/store/tour/tour_step.h"

#include <cstdint>
#include <functional>

namespace tavrel {

// What the tour's layer over the home page shows.
struct TourManagerViewModel
{
    TourStep currentStep;
    std::int64_t currentStepIndex = 0;
    bool isTouring = false;
    bool isLastStep = false;
    // The next step (past the last one, the end of the tour).
    std::function<void()> onNext;
    // Empty on the first step.
    std::function<void()> onPrevious;
    std::function<void()> onDismiss;
};

} // namespace tavrel
