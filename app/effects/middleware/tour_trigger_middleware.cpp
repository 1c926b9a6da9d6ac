#include "app/effects/middleware/tour_trigger_middleware.h"

#include "app/effects/tour/tour_navigation.h"
#include "app/store/app_state.h"
#include "app/store/common_actions.h"
#include "app/store/tour/tour_actions.h"
#include "app/store/tour/tour_memory.h"

namespace tavrel {

Middleware tourTriggerMiddleware()
{
    return [](Store &store, const Action &action, const Next &next) {
        TourMemory *memory = store.services().tour.get();
        if (!memory) {
            next(action);
            return;
        }
        if (const auto *set = action.as<SetTourTrigger>()) {
            memory->trigger = set->predicate;
            memory->triggerStep = set->stepIndex;
        } else if (action.is<ClearTourTrigger>()) {
            memory->trigger = nullptr;
            memory->triggerStep = -1;
        } else if (action.is<ImportShowData>() || action.is<CreateNewShowFile>()) {
            // Back must not bring the earlier show into the store while the working folder
            // holds the new one's media.
            memory->completedTourStates.clear();
        }
        next(action);
        const AppState &state = *store.state();
        // Armed before its step is applied, it must wait for that step: testing it on the step
        // before would move to the armed step again, and again, while the predicate holds.
        if (!state.tourState->isTouring || !memory->trigger ||
            state.tourState->currentStepIndex != memory->triggerStep || !memory->trigger(state))
            return;
        const std::int64_t step = memory->triggerStep;
        memory->trigger = nullptr;
        memory->triggerStep = -1;
        store.dispatch(goToTourStep(tourWindowSize(store), step + 1));
    };
}

} // namespace tavrel
