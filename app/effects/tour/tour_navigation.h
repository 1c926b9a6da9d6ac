#pragma once

#include "app/effects/async/async_action.h"

#include <QSizeF>

#include <cstdint>

namespace tavrel {

class Store;

// Moves the tour to step `index`: forwards saves the state being left and builds the step afresh,
// backwards returns to the state saved when that step was left (or builds it when there is
// none). Past the last step it ends the tour. Arms the step's trigger, then applies its state.
// `windowSize` is the home page's size. Runs at once, waiting for nothing.
AsyncAction goToTourStep(QSizeF windowSize, std::int64_t index);

// Forgets the saved states, disarms the trigger and ends the tour; the window stays where the
// tour left it.
void endTour(Store &store);

// The Dismiss of the tour's card.
AsyncAction dismissTour();

// The size of the home page, which the tour's marks are placed by: the mounted home screen's,
// else the last size the window reported.
QSizeF tourWindowSize(const Store &store);

} // namespace tavrel
