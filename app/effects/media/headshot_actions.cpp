/*
 * Imports a folder of photos as new artists, replaces or clears the selected artist's headshot,
 * and makes thumbnails, each as a coroutine behind a public action. The folder import gives each
 * photo an artist and a fresh headshot ref, hands all photos to the storage in one batch and reads
 * back one stream of progress records. The uid of the headshot ref ties artist, photo and error
 * record together. Artists enter the show only after the import has ended, and their thumbnails
 * follow in a separate action that announces itself with HeadshotThumbnailsWritten.
 */
#include "app/effects/media/headshot_actions.h"

#include "app/effects/async/waiting_dialog.h"
#include "app/effects/dialogs/service_dialogs.h"
#include "app/effects/media/media_notices.h"
#include "app/effects/required_services.h"
#include "app/services/file_panels.h"
#include "app/services/notices.h"
#include "app/services/waiting_dialogs.h"
#include "app/store/app_state.h"
#include "app/store/config_editor/config_editor_actions.h"
#include "app/store/show/show_actions.h"
#include "app/store/store.h"
#include "core/async/future_awaiter.h"
#include "core/image_compressor/compression_config.h"
#include "core/image_compressor/image_processing_error.h"
#include "core/image_compressor/thumbnails.h"
#include "core/logging/log_fallback.h"
#include "core/models/get_uid.h"
#include "core/storage/media/storage_media.h"
#include "core/storage/storage.h"
#include "core/storage/storage_exception.h"

#include <QFutureWatcher>
#include <QMimeDatabase>
#include <QPromise>

#include <array>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

namespace tavrel {

namespace fs = std::filesystem;

namespace {

// Compared with the part of the MIME type after the slash, not with the file's extension:
// "photo.jpg" has the type image/jpeg and matches through "jpeg".
constexpr std::array<std::string_view, 8> kPhotoSubtypes{"jpg",  "jpeg", "jpe", "bmp",
                                                         "wbmp", "webp", "gif", "png"};
constexpr const char *kThumbnailsMessage =
    "Creating thumbnails... You can continue what you're doing.";

Storage &headshotStorage(Store &store)
{
    return storageFor(store, "The headshot actions");
}

const StorageMedia &headshotMedia(Store &store)
{
    return mediaFor(store, "The headshot actions");
}

// The extension comes from the compression settings, not from the source: a ref made for
// "face.png" carries the configured headshot extension.
ImageRef newHeadshotRef()
{
    return ImageRef{getUid(), CompressionConfig::instance().headshotExtension};
}

// Told by the name alone, as the folder's listing gives it: the file is read only on import, so
// a damaged photo is reported there instead of being left out silently.
bool isPhotoFile(const fs::path &file)
{
    static const QMimeDatabase database;
    const QString type =
        database
            .mimeTypeForFile(QString::fromStdString(file.string()), QMimeDatabase::MatchExtension)
            .name();
    // For "image/png" the slash is at index 5, so the text from index 6 on, "png", is looked up.
    // An unknown extension gives application/octet-stream, whose "octet-stream" is not in the
    // list.
    const std::string subtype = type.mid(type.lastIndexOf('/') + 1).toLower().toStdString();
    return std::ranges::find(kPhotoSubtypes, subtype) != kPhotoSubtypes.end();
}

// The plain files of the folder that are photos, in the order the folder lists them.
std::vector<fs::path> photosIn(const fs::path &folder)
{
    std::vector<fs::path> photos;
    // A folder that cannot be read throws here, and the folder import turns that into an alert. A
    // single entry whose type cannot be read only fills the error code and is skipped.
    for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
        std::error_code ec;
        if (entry.is_regular_file(ec) && isPhotoFile(entry.path()))
            photos.push_back(entry.path());
    }
    return photos;
}

std::string countText(int done, int total)
{
    return std::to_string(done) + " of " + std::to_string(total);
}

// The progress dialog's feed: each import record as its count of the total, which the dialog
// shows as the percentage rounded up, with the text "n of total"; the import's end (or failure)
// as the feed's. The count, not the percentage, is the value: a feed drops a value that does not
// grow, and with it its text.
QFuture<void> progressFeedOf(QFuture<HeadshotProgress> import, int total)
{
    // Shared by both handlers below, because the promise has to live on after this function
    // returns, until the import ends.
    auto feed = std::make_shared<QPromise<void>>();
    feed->start();
    feed->setProgressRange(0, total);
    QFuture<void> future = feed->future();
    auto *watcher = new QFutureWatcher<HeadshotProgress>();
    QObject::connect(
        watcher, &QFutureWatcherBase::resultsReadyAt, watcher, [watcher, feed](int begin, int end) {
            // One signal may announce several results: begin 3 and end 6 stand for the records 3,
            // 4 and 5.
            for (int i = begin; i < end; ++i) {
                const HeadshotProgress record = watcher->future().resultAt(i);
                feed->setProgressValueAndText(
                    record.done, QString::fromStdString(countText(record.done, record.total)));
            }
        });
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, feed] {
        // The import has finished, so this does not block; it only brings out the import's
        // exception. The exception must be set before finish(), which closes the feed.
        try {
            waitForResult(QFuture<void>(watcher->future()));
        } catch (...) {
            feed->setException(std::current_exception());
        }
        feed->finish();
        // Deferred, because this handler runs inside the watcher's own signal. The watcher has no
        // parent, so this is what frees it, and its connections release the promise with it.
        watcher->deleteLater();
    });
    // Set after both connections are made, so that no result or end of an import that is already
    // running is missed.
    watcher->setFuture(std::move(import));
    return future;
}

// Deletes whatever files of these artists' headshots exist; a failure is logged, not raised.
Task<void> deleteHeadshotsOf(Store &store, const std::vector<ActorModel> &artists)
{
    // The coroutine refers to the caller's list, which must therefore live until the task
    // completes. Each deletion is awaited before the next starts, and one that fails does not keep
    // the rest from being tried.
    for (const ActorModel &artist : artists) {
        QFuture<void> deleting = headshotMedia(store).deleteHeadshot(artist.headshotRef);
        try {
            co_await awaited(std::move(deleting));
        } catch (...) {
            store.reportAsyncError("deleteHeadshot", std::current_exception());
        }
    }
}

Task<void> addActorsFromDirectoryTask(Store &store)
{
    FilePanels *panels = store.services().filePanels;
    if (!panels)
        co_return;
    QFuture<std::optional<std::string>> choosing = panels->showOpenDirectoryDialog("Choose Folder");
    const std::optional<std::string> chosen = co_await awaited(std::move(choosing));
    std::error_code ec;
    // A cancelled panel and a path that is no folder, or can no longer be checked, both end the
    // action without a message.
    if (!chosen || !fs::is_directory(*chosen, ec))
        co_return;
    std::vector<fs::path> photos;
    // Carries the outcome out of the try block, since co_await is not allowed inside a catch
    // handler and the alert has to be awaited.
    bool listed = false;
    try {
        photos = photosIn(*chosen);
        listed = true;
    } catch (const fs::filesystem_error &error) {
        logWarning("The folder of photos could not be listed.", error.what());
    }
    if (!listed) {
        Task<std::optional<int>> telling = showAlert(store, folderUnreadableAlert(*chosen));
        co_await std::move(telling);
        co_return;
    }
    if (photos.empty())
        co_return;

    std::vector<ActorModel> artists;
    OrderedMap<std::string, fs::path> headshots;
    for (const fs::path &photo : photos) {
        ActorModel actor;
        actor.ref = ActorRef{getUid()};
        // "Guest 1.jpg" becomes the artist "Guest 1".
        actor.name = photo.stem().string();
        actor.headshotRef = newHeadshotRef();
        // Keyed by the headshot's uid, because error records name their photo by it. The uid has
        // to be read before the artist is moved into the list.
        headshots.insert(actor.headshotRef.uid, photo);
        artists.push_back(std::move(actor));
    }

    QFuture<HeadshotProgress> importing = headshotMedia(store).addHeadshots(std::move(headshots));
    // The dialog is only a view of the import: without the service the import runs all the same
    // and is awaited below.
    if (WaitingDialogs *dialogs = store.services().waitingDialogs) {
        const int total = int(photos.size());
        QFuture<void> closed = dialogs->showStreamProgressDialog(progressFeedOf(importing, total),
                                                                 countText(0, total));
        co_await awaited(std::move(closed));
    }
    // Ends with the import's error when it failed (the dialog has closed by then): no artist is
    // added, and the photos stored before the failure (a full disk) go again.
    std::exception_ptr failure;
    try {
        // Waits through a QFuture<void> made from the import, which shares its state and leaves
        // the records in place to be read afterwards.
        co_await awaited(QFuture<void>(importing));
    } catch (...) {
        failure = std::current_exception();
    }
    // Every artist's headshot is deleted, as nothing here tracks which were stored. The rethrow
    // comes last, so that the cleanup and the notice are done before the store reports the error.
    if (failure) {
        Task<void> removing = deleteHeadshotsOf(store, artists);
        co_await std::move(removing);
        showUnknownErrorSnackbar(store);
        std::rethrow_exception(failure);
    }

    // A photo that fails is an error in its record and does not end the import. With 5 photos and
    // 2 such records, 3 artists are added and 2 file names are listed.
    std::set<std::string> failedUids;
    std::vector<std::string> failedNames;
    for (const HeadshotProgress &record : importing.results()) {
        if (!record.error)
            continue;
        failedUids.insert(record.error->uid);
        failedNames.push_back(fs::path(record.error->sourcePath).filename().string());
    }
    std::vector<ActorModel> added;
    std::vector<ImageRef> refs;
    for (ActorModel &artist : artists) {
        if (failedUids.contains(artist.headshotRef.uid))
            continue;
        // Copied before the artist is moved on the next line, which would leave its ref emptied.
        refs.push_back(artist.headshotRef);
        added.push_back(std::move(artist));
    }
    // The alert is awaited, so the artists appear in the show only after the user has closed it.
    if (!failedNames.empty()) {
        Task<void> alert = showFailedHeadshotsAlertDialog(store, std::move(failedNames));
        co_await std::move(alert);
    }
    // Starts the thumbnails without waiting for them; the artists are added while these may still
    // be in work.
    store.dispatch(processThumbnailsInBackground(std::move(refs)));
    store.dispatch(AddNewActors{std::move(added)});
}

Task<void> processThumbnailsTask(Store &store, std::vector<ImageRef> headshots)
{
    std::unique_ptr<OpenDialog> notice;
    if (Notices *notices = store.services().notices)
        notice = notices->open(Notice{NoticeKind::progress, kThumbnailsMessage,
                                      std::chrono::seconds(4), NoticeAction{"Hide", {}}});
    const Storage &storage = headshotStorage(store);
    std::vector<fs::path> files;
    std::vector<fs::path> targets;
    // files and targets are parallel lists: the photo at one index is written to the target at the
    // same index. So a ref adds to both or to neither, and a ref without a uid, as a cleared
    // headshot has, is skipped.
    for (const ImageRef &ref : headshots) {
        if (ref.uid.empty())
            continue;
        const std::optional<fs::path> file = storage.getHeadshotFile(ref);
        const std::optional<fs::path> target =
            storage.getThumbnailFile(ref, ThumbnailFileOptions{true});
        if (!file || !target)
            continue;
        files.push_back(*file);
        targets.push_back(*target);
    }
    // Kept until the end, because the notice must be closed and the new thumbnails announced after
    // a failure too.
    std::exception_ptr failure;
    try {
        QFuture<void> making = createThumbnails(files, targets);
        co_await awaited(std::move(making));
    } catch (...) {
        failure = std::current_exception();
    }
    if (notice) {
        // An error while closing the notice is dropped, so that it neither hides the thumbnails'
        // own failure nor stops the dispatch below.
        try {
            notice->close();
        } catch (...) {
        }
    }
    // Also after a failure: the thumbnails written before it are there to show.
    store.dispatch(HeadshotThumbnailsWritten{});
    if (failure)
        std::rethrow_exception(failure);
}

// Returns a copy, so the callers can keep the artist's ref and old headshot across waits and
// dispatches that change the show. Empty when the selection names no artist of the show.
std::optional<ActorModel> selectedActor(Store &store)
{
    // Held for the whole function: the selected ref and the found artist point into this state.
    const auto state = store.state();
    const ActorRef &selected = state->configEditorState->selectedActorRef;
    if (const ActorModel *actor = state->showState->actors.find(selected))
        return *actor;
    return std::nullopt;
}

Task<void> updateActorHeadshotTask(Store &store, fs::path file)
{
    // Read once at the start: the photo goes to this artist even when the user selects another
    // while it is processed.
    const std::optional<ActorModel> actor = selectedActor(store);
    if (!actor)
        co_return;
    const ImageRef newRef = newHeadshotRef();
    QFuture<void> updating =
        headshotMedia(store).updateHeadshot(actor->headshotRef, newRef.uid, file);
    Task<void> waiting =
        showGeneralWaitingDialog(store, std::move(updating), "Processing photo",
                                 store.services().minimumDurations.processingPhoto);
    // Both failures are told to the user and end the action before the dispatch, so the show keeps
    // its old ref. Other exceptions pass on to the store's error report.
    try {
        co_await std::move(waiting);
    } catch (const StorageException &) {
        showUnknownErrorSnackbar(store);
        co_return;
    } catch (const ImageProcessingError &error) {
        showImageDecodingErrorSnackbar(store, error);
        co_return;
    }
    store.dispatch(UpdateActorHeadshot{actor->ref, newRef});
}

Task<void> clearHeadshotTask(Store &store)
{
    const std::optional<ActorModel> actor = selectedActor(store);
    if (!actor)
        co_return;
    // The show lets go of the ref before the files are deleted, so it does not point to a deleted
    // headshot. The copy in actor still names the files.
    store.dispatch(UpdateActorHeadshot{actor->ref, ImageRef{}});
    QFuture<void> deleting = headshotMedia(store).deleteHeadshot(actor->headshotRef);
    co_await awaited(std::move(deleting));
}

} // namespace

Task<void> showFailedHeadshotsAlertDialog(Store &store, std::vector<std::string> fileNames)
{
    std::string text = "Some headshots were unable to be imported\n";
    // The heading ends with a line break and each name begins with one, so a blank line follows
    // the heading and the names stand one per line.
    for (const std::string &name : fileNames)
        text += "\n" + name;
    text += "\n\nThis can be due to invalid or unsupported file formats.";
    AlertContent alert{"", std::move(text), {"Okay"}, true};
    Task<std::optional<int>> closing = showAlert(store, std::move(alert));
    co_await std::move(closing);
}

AsyncAction addActorsFromDirectory()
{
    return asyncAction("addActorsFromDirectory",
                       [](Store &store) { return addActorsFromDirectoryTask(store); });
}

AsyncAction processThumbnailsInBackground(std::vector<ImageRef> headshots)
{
    return asyncAction("processThumbnailsInBackground",
                       [headshots = std::move(headshots)](Store &store) {
                           // The coroutine takes the list by value, so each run works on its own
                           // copy and the action keeps its list.
                           return processThumbnailsTask(store, headshots);
                       });
}

AsyncAction updateActorHeadshot(fs::path file)
{
    return asyncAction("updateActorHeadshot", [file = std::move(file)](Store &store) {
        return updateActorHeadshotTask(store, file);
    });
}

AsyncAction clearHeadshot()
{
    return asyncAction("clearHeadshot", [](Store &store) { return clearHeadshotTask(store); });
}

} // namespace tavrel
