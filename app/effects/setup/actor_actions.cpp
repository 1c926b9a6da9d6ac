/*
 * Three coroutines add, duplicate and remove artists, and the public functions wrap them as named
 * actions. Adding and duplicating both store the photo first through the same import step and
 * dispatch the new artist only once that has succeeded, so the show does not refer to a photo
 * whose import failed. Values that depend on the state are read again after a wait, because the
 * show can change while a dialog is open.
 */
#include "app/effects/setup/actor_actions.h"

#include "app/effects/async/waiting_dialog.h"
#include "app/effects/media/media_notices.h"
#include "app/effects/required_services.h"
#include "app/services/setup_dialogs.h"
#include "app/store/app_state.h"
#include "app/store/show/show_actions.h"
#include "app/store/store.h"
#include "core/async/future_awaiter.h"
#include "core/image_compressor/image_processing_error.h"
#include "core/models/get_uid.h"
#include "core/storage/media/storage_media.h"
#include "core/storage/storage.h"
#include "core/storage/storage_exception.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tavrel {

namespace fs = std::filesystem;

namespace {

// Every headshot reference made here gets this extension, whatever the source file is called.
constexpr const char *kHeadshotExtension = ".jpg";

const StorageMedia &mediaOf(Store &store)
{
    return mediaFor(store, "The artist actions");
}

const Storage &artistStorage(Store &store)
{
    return storageFor(store, "The artist actions");
}

// Stores the photo as the headshot headshotUid under the waiting dialog. On a storage or decoding
// failure the user is told (once the dialog has closed) and the result is false; other errors
// propagate.
Task<bool> importHeadshot(Store &store, std::string headshotUid, fs::path source)
{
    // Started outside the try block, so a missing media service surfaces as a std::logic_error and
    // is not reported to the user as a failed photo.
    QFuture<fs::path> adding =
        mediaOf(store).addHeadshot(std::move(headshotUid), std::move(source));
    Task<fs::path> waiting =
        showGeneralWaitingDialog(store, std::move(adding), "Processing photo",
                                 store.services().minimumDurations.processingPhoto);
    bool imported = false;
    try {
        co_await std::move(waiting);
        imported = true;
    } catch (const StorageException &) {
        showUnknownErrorSnackbar(store);
    } catch (const ImageProcessingError &error) {
        showImageDecodingErrorSnackbar(store, error);
    }
    co_return imported;
}

Task<void> addNewActorFromDialog(Store &store, ViewContext context)
{
    SetupDialogs *dialogs = store.services().setupDialogs;
    if (!dialogs)
        co_return;
    ActorModel actor;
    actor.ref = ActorRef{getUid()};
    // The first round opens an empty form. Later rounds pass in the previous answer, which is why
    // this variable lives outside the loop.
    std::optional<AddNewArtistDialogResult> result = AddNewArtistDialogResult{};
    // A photo that cannot be stored opens the dialog again with what was typed: only the photo
    // has to be chosen again.
    while (true) {
        QFuture<std::optional<AddNewArtistDialogResult>> closed =
            dialogs->showAddNewArtistDialog(std::move(*result));
        result = co_await awaited(std::move(closed));
        // A dialog closed without a result ends the action: no artist is added and the focus is
        // not given back.
        if (!result)
            co_return;
        if (!result->headshotFile)
            break;
        // A fresh uid for each attempt keeps a retry apart from whatever a failed import used.
        const std::string headshotUid = getUid();
        Task<bool> importing = importHeadshot(store, headshotUid, *result->headshotFile);
        if (co_await std::move(importing)) {
            actor.headshotRef = ImageRef{headshotUid, kHeadshotExtension};
            break;
        }
    }
    actor.name = result->name.empty() ? "Unnamed Artist" : result->name;
    // Worked out after the last wait, so it matches the selection and list at the time of the
    // dispatch.
    const std::int64_t position = actorInsertIndex(*store.state());
    store.dispatch(AddNewActor{std::move(actor), position});
    context.giveFocusBack();
}

Task<void> duplicateExistingActor(Store &store, ActorRef actorRef)
{
    const ActorModel *original = store.state()->showState->actors.find(actorRef);
    if (!original)
        co_return;
    // Everything needed from original is read before the co_await below, since it points into the
    // state, which may be replaced during the wait.
    ActorModel copy = *original;
    copy.ref = ActorRef{getUid()};
    copy.name = original->name + " Copy";
    // Cleared first, so a copy whose original has no stored photo file ends up without a headshot
    // and does not share the original's reference.
    copy.headshotRef = ImageRef{};
    // The copy gets a headshot of its own: deleting either artist must leave the other's files.
    if (const std::optional<fs::path> photo =
            artistStorage(store).getHeadshotFile(original->headshotRef)) {
        const std::string headshotUid = getUid();
        Task<bool> importing = importHeadshot(store, headshotUid, *photo);
        // A failed import abandons the whole duplication, and no artist without its photo is
        // added.
        if (!co_await std::move(importing))
            co_return;
        copy.headshotRef = ImageRef{headshotUid, kHeadshotExtension};
    }
    const std::int64_t position = actorInsertIndex(*store.state());
    store.dispatch(AddNewActor{std::move(copy), position});
}

Task<void> removeActorAfterQuestion(Store &store, ViewContext context, ActorRef actorRef)
{
    const ActorModel *actor = store.state()->showState->actors.find(actorRef);
    if (!actor)
        co_return;
    // Stays empty when there is no dialog service, and an empty optional does not equal true, so
    // nothing is removed without a confirmed question.
    std::optional<bool> answer;
    if (SetupDialogs *dialogs = store.services().setupDialogs) {
        QFuture<std::optional<bool>> closed = dialogs->showDeleteActorDialog(actor->name);
        answer = co_await awaited(std::move(closed));
    }
    // Read again: the artist may have changed while the question was open.
    actor = store.state()->showState->actors.find(actorRef);
    if (answer == true && actor) {
        // Copied before the dispatch, because actor points into the state that the removal
        // changes, and the reference is still needed to delete the files.
        const ImageRef headshot = actor->headshotRef;
        store.dispatch(RemoveActor{actorRef});
        QFuture<void> deleting = mediaOf(store).deleteHeadshot(headshot);
        co_await awaited(std::move(deleting));
    }
    // Reached after a refusal as well as after a removal, but not when the artist was already
    // missing at the start.
    context.giveFocusBack();
}

} // namespace

std::int64_t actorInsertIndex(const AppState &state)
{
    const std::vector<ActorIndexBase> &entries = state.showState->actorIndex;
    const ActorRef &selected = state.configEditorState->selectedActorRef;
    const auto length = static_cast<std::int64_t>(entries.size());
    if (entries.empty() || selected.isBlank())
        return length;
    std::int64_t found = -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Entries that are not artists are skipped in the comparison but still count towards the
        // position.
        const ActorIndex *entry = entries[i].asActor();
        if (entry && entry->ref == selected) {
            found = static_cast<std::int64_t>(i);
            break;
        }
    }
    // In a list of three, a selection at index 1 gives 2 and one at index 2 gives 3, the end. The
    // -1 of a failed search becomes 0.
    return std::clamp<std::int64_t>(found + 1, 0, length);
}

AsyncAction addNewActor(ViewContext context)
{
    return AsyncAction{"addNewActor", [context = std::move(context)](Store &store) {
                           // The context is copied into the coroutine's own parameter, so the
                           // coroutine does not depend on this lambda's captures while the dialog
                           // is open.
                           return addNewActorFromDialog(store, context);
                       }};
}

AsyncAction duplicateActor(ActorRef actorRef)
{
    return AsyncAction{"duplicateActor", [actorRef = std::move(actorRef)](Store &store) {
                           return duplicateExistingActor(store, actorRef);
                       }};
}

AsyncAction removeActor(ViewContext context, ActorRef actorRef)
{
    return AsyncAction{"removeActor", [context = std::move(context),
                                       actorRef = std::move(actorRef)](Store &store) {
                           return removeActorAfterQuestion(store, context, actorRef);
                       }};
}

} // namespace tavrel
