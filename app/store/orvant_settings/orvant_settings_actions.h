/*
 * Defines the action that carries new export settings to the settings slice's reducer.
 */
#pragma once

#include "core/models/last_orvant_export_settings_model.h"

#include <string_view>

namespace tavrel {

struct SetOrvantLastExportSettings
{
    static constexpr std::string_view kName = "SetOrvantLastExportSettings";
    LastOrvantExportSettingsModel settings;
};

} // namespace tavrel
