/*
 * Builds the first application state and computes each following one from the current state and an
 * action. Two actions are handled here as a whole and return early; the rest are offered to the
 * slice reducers, each of which sees only its own slice and the action. Nothing is changed in
 * place, so older states held elsewhere stay valid.
 */
#include "app/store/app_state.h"

#include "app/store/config_editor/config_editor_state_reducer.h"
#include "app/store/connected_lumenos/connected_lumenos_state_reducer.h"
#include "app/store/copy_buffer/copy_buffer_state_reducer.h"
#include "app/store/editor/slide_editor_state_reducer.h"
#include "app/store/file/file_state_reducer.h"
#include "app/store/fonts/fonts_state_reducer.h"
#include "app/store/nav/navigation_state_reducer.h"
#include "app/store/orvant_settings/orvant_settings_state_reducer.h"
#include "app/store/replay_actions.h"
#include "app/store/show/show_state_reducer.h"
#include "app/store/slides/slides_state_reducer.h"
#include "app/store/tour/tour_actions.h"
#include "app/store/tour/tour_state_reducer.h"
#include "app/store/window/window_state_reducer.h"
#include "core/models/copy_with.h"

namespace tavrel {

AppStatePtr AppState::initial()
{
    auto state = std::make_shared<AppState>();
    state->slidesState = SlidesState::initial();
    state->editorState = SlideEditorState::initial();
    state->showState = ShowState::initial();
    state->navState = NavigationState::initial();
    state->fileState = FileState::initial();
    state->fontsState = FontsState::initial();
    state->windowState = WindowState::initial();
    state->configEditorState = ConfigEditorState::initial();
    state->copyBuffer = CopyBufferState::initial();
    state->connectedLumenosState = ConnectedLumenosState::initial();
    state->orvantSettingsState = OrvantSettingsState::initial();
    state->tourState = TourState::initial();
    return state;
}

AppStatePtr appStateReducer(const AppStatePtr &state, const Action &action)
{
    // The slice reducers are not run for this action, so the two slices are installed exactly as
    // carried and the other ten stay as they are.
    if (const auto *replay = action.as<ExecuteReplayAction>()) {
        return copyWith(state, [&](AppState &next) {
            next.editorState = replay->editorState;
            next.slidesState = replay->slidesState;
        });
    }
    if (const auto *tour = action.as<ApplyTourState>()) {
        // Without a carried state the current one is kept and only the tour flag changes.
        const AppStatePtr &carried = tour->appState ? tour->appState : state;
        return copyWith(carried, [](AppState &next) {
            // The flag is set on copies of both the state and its tour slice, so the carried state
            // can be applied again unchanged.
            next.tourState = copyWith(next.tourState, [](TourState &t) { t.isTouring = true; });
        });
    }
    const AppState &s = *state;
    // Starts with null slices instead of a copy, so a slice added to AppState needs a line here
    // and in initial(), or it would be null after the first ordinary action. The result is a new
    // object even if no slice changed, so look for changes by comparing slice pointers, not the
    // AppState pointer.
    auto next = std::make_shared<AppState>();
    next->slidesState = slidesStateReducer(s.slidesState, action);
    next->editorState = slideEditorStateReducer(s.editorState, action);
    next->showState = showStateReducer(s.showState, action);
    next->navState = navStateReducer(s.navState, action);
    next->fileState = fileStateReducer(s.fileState, action);
    next->fontsState = fontsStateReducer(s.fontsState, action);
    next->windowState = windowStateReducer(s.windowState, action);
    next->configEditorState = configEditorStateReducer(s.configEditorState, action);
    next->copyBuffer = copyBufferStateReducer(s.copyBuffer, action);
    next->connectedLumenosState = connectedLumenosStateReducer(s.connectedLumenosState, action);
    next->orvantSettingsState = orvantSettingsStateReducer(s.orvantSettingsState, action);
    next->tourState = tourStateReducer(s.tourState, action);
    return next;
}

} // namespace tavrel
