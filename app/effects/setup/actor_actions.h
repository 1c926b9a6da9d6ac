#pragma once

#include "app/effects/async/async_action.h"
#include "app/services/view_context.h"
#include "core/models/identities.h"

#include <cstdint>

namespace tavrel {

struct AppState;

// Where a new or duplicated artist goes in the artist list: right after the selected artist's
// entry, or at the end when nothing is selected or the list is empty. A selected artist without
// an entry gives 0 (first).
std::int64_t actorInsertIndex(const AppState &state);

// Asks for a name and an optional photo; imports the photo under "Processing photo" and adds the
// artist after the selected one, selected. The focus goes back only when an artist was added.
AsyncAction addNewActor(ViewContext context);
// A copy named name + " Copy" right after the selected artist, with its own copy of the photo.
AsyncAction duplicateActor(ActorRef actorRef);
// Asks first; removes the artist, then its headshot and thumbnail files.
AsyncAction removeActor(ViewContext context, ActorRef actorRef);

} // namespace tavrel
