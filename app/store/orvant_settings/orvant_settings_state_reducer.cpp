#include "app/store/orvant_settings/orvant_settings_state_reducer.h"

namespace tavrel {

// The handlers of this slice's actions come with its reducer; until then nothing changes.
OrvantSettingsStatePtr orvantSettingsStateReducer(const OrvantSettingsStatePtr &state, const Action &)
{
    return state;
}

} // namespace tavrel
