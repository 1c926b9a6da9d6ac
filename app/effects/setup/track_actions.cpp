/*
 * Adds and removes tracks through dialogs: the state supplies what the dialog shows, the coroutine
 * waits, and the answer becomes a store action. The place of a new track is worked out after the
 * wait, from the state of that moment. A null dialog service ends like a dismissed dialog, with
 * the focus given back and the tracks unchanged.
 */
#include "app/effects/setup/track_actions.h"

#include "app/services/setup_dialogs.h"
#include "app/store/app_state.h"
#include "app/store/selectors/setup_selectors.h"
#include "app/store/show/show_actions.h"
#include "app/store/store.h"
#include "core/async/future_awaiter.h"
#include "core/models/get_uid.h"

#include <optional>
#include <set>
#include <string>
#include <utility>

namespace tavrel {

namespace {

Task<void> addNewTrackFromDialog(Store &store, ViewContext context)
{
    std::optional<AddNewTrackDialogResult> result;
    if (SetupDialogs *dialogs = store.services().setupDialogs) {
        // The keys are kept in one named vector so that begin and end belong to the same
        // container; the set made from them is what the dialog receives.
        const std::vector<std::string> titles = store.state()->showState->trackRefsByName.keys();
        QFuture<std::optional<AddNewTrackDialogResult>> closed =
            dialogs->showAddNewTrackDialog(std::set<std::string>(titles.begin(), titles.end()));
        result = co_await awaited(std::move(closed));
    }
    if (result) {
        TrackModel track;
        track.ref = TrackRef{getUid()};
        track.title = result->title;
        track.internalTitle = result->internalTitle;
        // Taken after the dialog has closed, so that a selection or list changed meanwhile still
        // gives a position that fits the list the track goes into.
        const std::int64_t position = selectTrackInsertIndex(*store.state());
        store.dispatch(AddNewTrack{std::move(track), position});
    }
    context.giveFocusBack();
}

Task<void> removeTrackAfterQuestion(Store &store, ViewContext context, TrackRef trackRef)
{
    const TrackModel *track = store.state()->showState->tracks.find(trackRef);
    // An unknown track ends the action here, before any question and without moving the focus.
    if (!track)
        co_return;
    std::optional<bool> answer;
    if (SetupDialogs *dialogs = store.services().setupDialogs) {
        QFuture<std::optional<bool>> closed = dialogs->showDeleteTrackDialog(track->internalTitle);
        answer = co_await awaited(std::move(closed));
    }
    // Only a held true removes the track; null and false fall through to giving the focus back.
    // The reference is dispatched rather than the pointer, which was last read before the wait.
    if (answer == true)
        store.dispatch(RemoveTrack{trackRef});
    context.giveFocusBack();
}

} // namespace

AsyncAction addNewTrack(ViewContext context)
{
    return AsyncAction{"addNewTrack", [context = std::move(context)](Store &store) {
                           return addNewTrackFromDialog(store, context);
                       }};
}

AsyncAction removeTrack(ViewContext context, TrackRef trackRef)
{
    return AsyncAction{"removeTrack", [context = std::move(context),
                                       trackRef = std::move(trackRef)](Store &store) {
                           return removeTrackAfterQuestion(store, context, trackRef);
                       }};
}

} // namespace tavrel
