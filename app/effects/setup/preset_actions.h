#pragma once

#include "app/effects/async/async_action.h"
#include "app/services/view_context.h"

#include <string>

namespace tavrel {

// Asks for a name and adds the preset, which becomes selected; the focus goes back always.
AsyncAction addNewPreset(ViewContext context);
// Asks first; the built-in preset is never removed. The focus goes back whenever the preset
// exists.
AsyncAction removePreset(ViewContext context, std::string presetId);
// Lets the user edit the presets combined with the selected one, or go to the cast changes page.
AsyncAction showPresetCombinerDialog(ViewContext context);

} // namespace tavrel
