#pragma once

#include "app/effects/async/async_action.h"
#include "app/services/view_context.h"

#include <string>

namespace tavrel {

// Asks first, naming the field ("Subtitle" when it does not exist).
AsyncAction removeSubtitleField(ViewContext context, std::string fieldId);
// Stores the dialog's text without leading and trailing white space.
AsyncAction renameSubtitleField(ViewContext context, std::string fieldId);

} // namespace tavrel
