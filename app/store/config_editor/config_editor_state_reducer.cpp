#include "app/store/config_editor/config_editor_state_reducer.h"

namespace tavrel {

// The handlers of this slice's actions come with its reducer; until then nothing changes.
ConfigEditorStatePtr configEditorStateReducer(const ConfigEditorStatePtr &state, const Action &)
{
    return state;
}

} // namespace tavrel
