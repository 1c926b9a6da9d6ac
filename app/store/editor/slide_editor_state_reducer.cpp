#include "app/store/editor/slide_editor_state_reducer.h"

namespace tavrel {

// The editor's action handlers come with the editor slice reducer; until then nothing changes.
SlideEditorStatePtr slideEditorStateReducer(const SlideEditorStatePtr &state, const Action &)
{
    return state;
}

} // namespace tavrel
