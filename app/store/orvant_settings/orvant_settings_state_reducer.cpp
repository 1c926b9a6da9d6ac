#include "app/store/orvant_settings/orvant_settings_state_reducer.h"

#include "app/store/orvant_settings/orvant_settings_actions.h"

#include <memory>

namespace tavrel {

OrvantSettingsStatePtr orvantSettingsStateReducer(const OrvantSettingsStatePtr &state,
                                                  const Action &action)
{
    const auto *a = action.as<SetOrvantLastExportSettings>();
    if (!a || a->settings == state->lastExportSettings)
        return state;
    auto next = std::make_shared<OrvantSettingsState>(*state);
    next->lastExportSettings = a->settings;
    return next;
}

} // namespace tavrel
