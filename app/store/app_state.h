#pragma once

#include "app/store/action.h"
#include "app/store/config_editor/config_editor_state.h"
#include "app/store/connected_lumenos/connected_lumenos_state.h"
#include "app/store/copy_buffer/copy_buffer_state.h"
#include "app/store/editor/slide_editor_state.h"
#include "app/store/file/file_state.h"
#include "app/store/fonts/fonts_state.h"
#include "app/store/nav/navigation_state.h"
#include "app/store/orvant_settings/orvant_settings_state.h"
#include "app/store/show/show_state.h"
#include "app/store/slides/slides_state.h"
#include "app/store/tour/tour_state.h"
#include "app/store/window/window_state.h"

#include <memory>

namespace tavrel {

// Everything the application shows about the open show and the editor. Immutable: a change
// builds a new AppState that shares every slice it did not change (copyWith). Slices are
// compared by identity, never by content.
struct AppState
{
    SlidesStatePtr slidesState;
    SlideEditorStatePtr editorState;
    ShowStatePtr showState;
    NavigationStatePtr navState;
    FileStatePtr fileState;
    FontsStatePtr fontsState;
    WindowStatePtr windowState;
    ConfigEditorStatePtr configEditorState;
    CopyBufferStatePtr copyBuffer;
    ConnectedLumenosStatePtr connectedLumenosState;
    OrvantSettingsStatePtr orvantSettingsState;
    TourStatePtr tourState;

    // Every slice at its initial value.
    static std::shared_ptr<const AppState> initial();
};

using AppStatePtr = std::shared_ptr<const AppState>;

// The root reducer. ExecuteReplayAction installs its editor and slides slices; ApplyTourState
// installs its whole state with the tour running; any other action goes to every slice reducer
// in slice order (none sees another's result), and the results form a new AppState.
AppStatePtr appStateReducer(const AppStatePtr &state, const Action &action);

} // namespace tavrel
