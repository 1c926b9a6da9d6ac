#pragma once

#include "core/models/last_orvant_export_settings_model.h"

#include <memory>

namespace tavrel {

// The settings of the last slide export; the defaults until the start screen reads the file.
struct OrvantSettingsState
{
    LastOrvantExportSettingsModel lastExportSettings;

    static std::shared_ptr<const OrvantSettingsState> initial()
    {
        return std::make_shared<const OrvantSettingsState>();
    }
};

using OrvantSettingsStatePtr = std::shared_ptr<const OrvantSettingsState>;

} // namespace tavrel
