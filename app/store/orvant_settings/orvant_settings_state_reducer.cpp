/*
 * Keeps the last export settings in their slice, replacing them as a whole when
 * SetOrvantLastExportSettings arrives. The dispatch table has that single entry, so other actions
 * return the given pointer.
 */
#include "app/store/orvant_settings/orvant_settings_state_reducer.h"

#include "app/store/orvant_settings/orvant_settings_actions.h"
#include "app/store/reducer_table.h"

#include <memory>

namespace tavrel {

namespace {

using SettingsPtr = OrvantSettingsStatePtr;

// Settings equal to the stored ones keep the same record; otherwise a copy is changed, since the
// current record is shared and const.
SettingsPtr settingsSetLastExport(const SettingsPtr &state, const SetOrvantLastExportSettings &a)
{
    if (a.settings == state->lastExportSettings)
        return state;
    auto next = std::make_shared<OrvantSettingsState>(*state);
    next->lastExportSettings = a.settings;
    return next;
}

using SettingsHandlers = ReducerTable<SettingsPtr>;

const SettingsHandlers &settingsHandlers()
{
    static const SettingsHandlers table{
        SettingsHandlers::on<SetOrvantLastExportSettings, settingsSetLastExport>(),
    };
    return table;
}

} // namespace

OrvantSettingsStatePtr orvantSettingsStateReducer(const OrvantSettingsStatePtr &state,
                                                  const Action &action)
{
    return settingsHandlers().reduce(state, action);
}

} // namespace tavrel
