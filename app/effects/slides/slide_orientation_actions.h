#pragma once

#include "app/effects/async/async_action.h"
#include "app/services/view_context.h"
#include "core/slides/slide_orientation.h"

namespace tavrel {

// Turns the presentation to the orientation. While slides hold elements it asks first, then
// pulls the top-level elements that would lie wholly outside the turned slide back inside it.
// The change is not recorded for undo.
AsyncAction updateSlideOrientation(ViewContext context, SlideOrientation orientation);

} // namespace tavrel
