#pragma once

#include "app/store/action.h"
#include "app/store/orvant_settings/orvant_settings_state.h"

namespace tavrel {

// The next export settings slice; the very pointer it was given for an action that changes nothing.
OrvantSettingsStatePtr orvantSettingsStateReducer(const OrvantSettingsStatePtr &state,
                                                  const Action &action);

} // namespace tavrel
