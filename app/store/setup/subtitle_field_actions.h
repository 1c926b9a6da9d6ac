#pragma once

#include "app/services/view_context.h"
#include "app/store/async/async_action.h"

#include <string>

namespace tavrel {

// Asks first, naming the field ("Subtitle" when it does not exist).
AsyncAction removeSubtitleField(ViewContext context, std::string fieldId);
// Stores the dialog's text without leading and trailing white space.
AsyncAction renameSubtitleField(ViewContext context, std::string fieldId);

} // namespace tavrel
