/*
 * Moves the guided tour between steps by replacing the application state with one saved earlier or
 * built for the step. The saved states sit in the store's tour memory, keyed by step index; moving
 * forwards fills it, moving backwards reads it, and ending the tour empties it. Navigation needs
 * that memory to exist, as it is dereferenced without a test.
 */
#include "app/effects/tour/tour_navigation.h"

#include "app/services/root_navigator.h"
#include "app/store/app_state.h"
#include "app/store/store.h"
#include "app/store/tour/tour_actions.h"
#include "app/store/tour/tour_memory.h"
#include "app/store/tour/tour_steps.h"

namespace tavrel {

namespace {

void goToStepNow(Store &store, QSizeF windowSize, std::int64_t index)
{
    if (index > kLastTourStep) {
        endTour(store);
        return;
    }
    TourMemory &memory = *store.services().tour;
    const AppStatePtr current = store.state();
    const std::int64_t currentIndex = current->tourState->currentStepIndex;
    // Going from step 2 to step 3 saves the present state under 2, and a later return to 2 finds
    // it there. Going back saves nothing.
    if (currentIndex < index)
        memory.completedTourStates[currentIndex] = current;
    AppStatePtr next;
    // A saved state stays in the map after it is used and is overwritten when its step is next
    // left forwards. A request for the current step takes the other branch and is built afresh.
    if (index < currentIndex) {
        const auto saved = memory.completedTourStates.find(index);
        next = saved != memory.completedTourStates.end() ? saved->second
                                                         : getTourState(current, index, windowSize);
    } else {
        next = getTourState(current, index, windowSize);
    }
    const TourState &tour = *next->tourState;
    // Taken from next, because the store still holds the step being left. A step without a
    // predicate clears the trigger, or the previous step's would stay armed.
    if (tour.currentStep.advancePredicate)
        store.dispatch(SetTourTrigger{tour.currentStep.advancePredicate, tour.currentStepIndex});
    else
        store.dispatch(ClearTourTrigger{});
    store.dispatch(ApplyTourState{next});
}

Task<void> runGoToStep(Store &store, QSizeF windowSize, std::int64_t index)
{
    goToStepNow(store, windowSize, index);
    co_return;
}

Task<void> runDismiss(Store &store)
{
    endTour(store);
    co_return;
}

} // namespace

AsyncAction goToTourStep(QSizeF windowSize, std::int64_t index)
{
    return AsyncAction{"goToTourStep", [windowSize, index](Store &store) {
                           return runGoToStep(store, windowSize, index);
                       }};
}

void endTour(Store &store)
{
    store.services().tour->completedTourStates.clear();
    store.dispatch(ClearTourTrigger{});
    store.dispatch(EndTour{});
}

AsyncAction dismissTour()
{
    return AsyncAction{"dismissTour", runDismiss};
}

QSizeF tourWindowSize(const Store &store)
{
    if (const RootNavigator *navigator = store.services().rootNavigator) {
        // A navigator may have no home size to give; the window's size then serves, just as it
        // does without a navigator.
        if (const std::optional<QSizeF> size = navigator->homeSize())
            return *size;
    }
    return store.state()->windowState->size;
}

} // namespace tavrel
