#pragma once

#include "app/effects/async/async_action.h"
#include "app/services/view_context.h"
#include "core/models/identities.h"

#include <cstdint>
#include <string>

namespace tavrel {

// The separators of the track list and of the artist list. Positions count every entry of the
// list, separators included. Each asks through its dialog first; anything but the expected
// answer changes nothing.

// Directly above the selected track (artist), or at the top when it has no entry.
AsyncAction insertTrackDivider(ViewContext context, TrackRef selectedTrack);
AsyncAction insertActorDivider(ViewContext context, ActorRef selectedActor);
AsyncAction editTrackDivider(ViewContext context, std::string title, std::int64_t position);
AsyncAction editActorDivider(ViewContext context, std::string title, std::int64_t position);
AsyncAction deleteTrackDivider(ViewContext context, std::string title, std::int64_t position);
AsyncAction deleteActorDivider(ViewContext context, std::string title, std::int64_t position);
// The entries move with the separator they belong to; those above the first stay on top. No
// dialog while the list has no separator.
AsyncAction reorderTrackDividers(ViewContext context);
AsyncAction reorderActorDividers(ViewContext context);

} // namespace tavrel
