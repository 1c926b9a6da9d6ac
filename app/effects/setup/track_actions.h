#pragma once

#include "app/effects/async/async_action.h"
#include "app/services/view_context.h"
#include "core/models/identities.h"

namespace tavrel {

// Asks for the titles and adds the track after the selected one; the focus goes back always.
AsyncAction addNewTrack(ViewContext context);
// Asks first; the focus goes back whenever the track exists.
AsyncAction removeTrack(ViewContext context, TrackRef trackRef);

} // namespace tavrel
