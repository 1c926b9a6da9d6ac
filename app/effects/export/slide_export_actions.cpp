/*
 * Runs the slide export as one coroutine in which each step can end the whole run early. The task
 * picks a folder, shows the options, clears the folder if asked, builds a request from the state
 * and hands it to the background export, then awaits its future while a progress dialog follows
 * along. A failed clearing or a failed slide comes back as a value, so the task itself decides
 * what happens next. The settings live both in the store's state and in a JSON file, and the task
 * changes them only after a successful export.
 */
#include "app/effects/export/slide_export_actions.h"

#include "app/effects/async/waiting_dialog.h"
#include "app/effects/dialogs/service_dialogs.h"
#include "app/effects/required_services.h"
#include "app/services/file_panels.h"
#include "app/services/notices.h"
#include "app/services/slide_export_dialogs.h"
#include "app/store/app_state.h"
#include "app/store/orvant_settings/orvant_settings_actions.h"
#include "app/store/selectors/cast_change_selectors.h"
#include "app/store/selectors/slide_order_selectors.h"
#include "app/store/store.h"
#include "core/async/background_work.h"
#include "core/async/future_awaiter.h"
#include "core/files/commit_whole.h"
#include "core/logging/log_fallback.h"
#include "core/slide_export/slide_file_names.h"
#include "core/storage/storage.h"

#include <QFile>
#include <QFutureWatcher>
#include <QSaveFile>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

namespace tavrel {

namespace fs = std::filesystem;

namespace {

constexpr const char *kDeletingMessage = "Deleting existing jpg files from folder..";

// An export still running when its action goes away (the window closing) is stopped and waited
// for: its threads read the show's pictures.
class ExportInHand final
{
public:
    // The copy shares its state with the caller's future, so cancelling here stops the export
    // itself.
    explicit ExportInHand(QFuture<void> future) : m_future(std::move(future)) {}
    ExportInHand(const ExportInHand &) = delete;
    ExportInHand &operator=(const ExportInHand &) = delete;
    // After a normal end there is nothing to do. Otherwise cancelling only asks the export to
    // stop, and the wait holds the destruction back until it has finished. The wait rethrows an
    // exception stored by the export; one leaving a destructor would end the program, so it is
    // dropped here.
    ~ExportInHand()
    {
        if (m_future.isFinished())
            return;
        m_future.cancel();
        try {
            m_future.waitForFinished();
        } catch (...) {
        }
    }

private:
    QFuture<void> m_future;
};

// Gives nothing for an empty path, a missing folder, a plain file or a failed check, so a
// remembered folder that has since gone is not offered to the folder panel.
std::optional<std::string> existingFolder(const std::string &path)
{
    std::error_code error;
    if (path.empty() || !fs::is_directory(path, error))
        return std::nullopt;
    return path;
}

// Copies the slides, so the options dialog does not hold pointers into a state that may be
// replaced while it is open.
std::vector<SlideModel> slidesInDeckOrder(const AppState &state)
{
    std::vector<SlideModel> slides;
    for (const SlideModel *slide : selectSlidesInDeckOrder(state))
        slides.push_back(*slide);
    return slides;
}

// Runs the export under its progress dialog; the reason when a slide failed, which is logged.
// The dialog is closed on every path.
Task<std::optional<std::string>> runSlideExport(Store &store, SlideExportRequest request)
{
    // Declared before the watcher, whose handler keeps a raw pointer to it: locals are destroyed
    // in reverse order, so the dialog outlives the handler. It stays null without a dialog
    // service, and the export then runs with no progress shown.
    std::unique_ptr<SlideExportProgress> progress;
    if (SlideExportDialogs *dialogs = store.services().slideExportDialogs) {
        // Must be read before the request is moved into the export below. With no jobs, the name
        // is the one getSlideName gives for a null slide.
        const std::string first =
            request.jobs.empty() ? getSlideName(nullptr) : request.jobs.front().displayName;
        progress = dialogs->openSlideExportDialog(first);
    }
    QFuture<void> running = exportSlideImages(std::move(request));
    const ExportInHand inHand(running);
    QFutureWatcher<void> watcher;
    SlideExportProgress *shown = progress.get();
    // Connected before setFuture, so that a progress text already reported is not lost. The
    // watcher delivers the texts on its own thread, not on the exporting ones.
    QObject::connect(&watcher, &QFutureWatcherBase::progressTextChanged, &watcher,
                     [shown](const QString &name) {
                         if (shown)
                             shown->showSlide(name.toStdString());
                     });
    watcher.setFuture(running);

    std::optional<std::string> failure;
    // An exception from the export becomes the returned reason, so the closing steps below run
    // after a failure as they do after a success.
    try {
        co_await awaited(running);
    } catch (const std::exception &error) {
        logWarning("An error occured when export slides to image files.", error.what());
        failure = error.what();
    }
    // Texts still on their way must not reach the dialog once it is closed.
    watcher.disconnect();
    if (progress)
        progress->close();
    co_return failure;
}

void rememberSettings(Store &store, const SlideExportPreDialogResult &options,
                      const std::string &directory)
{
    // Starts from the current settings, so fields the export options do not cover keep their
    // values.
    LastOrvantExportSettingsModel settings = store.state()->orvantSettingsState->lastExportSettings;
    settings.clearExisting = options.clearExisting;
    settings.compressionRatio = options.compressionRatio;
    settings.disabledSlideIds = options.disabledSlideIds;
    settings.interpolationType = options.interpolationType;
    settings.overwriteExisting = options.overwriteExisting;
    settings.exportDirectory = directory;
    store.dispatch(SetOrvantLastExportSettings{settings});
    // The state already holds the new settings, so when the file cannot be written they still
    // apply until the program ends. The failure is only logged, because the export itself has
    // succeeded.
    try {
        writeLastExportSettings(storageFor(store, "The slide export"), settings);
    } catch (const std::exception &error) {
        logWarning("Failed to write lastExportSettings to file.", error.what());
    }
}

// Deletes the folder's earlier pictures under the busy dialog. A folder that cannot be listed,
// or a picture that cannot be deleted, ends the export: the user is told, naming the folder, and
// the cause is logged.
Task<bool> clearFolderFirst(Store &store, std::string folder)
{
    // Stays empty when the listing failed. The alert is shown after the handler because co_await
    // is not allowed inside a catch block; the deletion failure further down is carried out of its
    // handler as an exception_ptr for the same reason.
    std::optional<QFuture<void>> deleting;
    try {
        deleting = deleteJpgsFromDirectory(folder);
    } catch (const fs::filesystem_error &error) {
        logWarning("The export folder could not be listed.", error.what());
    }
    if (!deleting) {
        Task<std::optional<int>> telling = showAlert(store, folderUnreadableAlert(folder));
        co_await std::move(telling);
        co_return false;
    }
    Task<void> waiting = showGeneralWaitingDialog(store, std::move(*deleting), kDeletingMessage,
                                                  store.services().minimumDurations.deletingJpgs);
    std::exception_ptr failure;
    try {
        co_await std::move(waiting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return true;
    logWarning("The export folder's pictures could not be deleted.", describeException(failure));
    Task<std::optional<int>> telling = showAlert(store, folderNotClearedAlert(folder));
    co_await std::move(telling);
    co_return false;
}

} // namespace

// Copies what the export needs out of the state, so later edits to the show do not alter a running
// export. The images source is not set here; the caller adds it.
SlideExportRequest slideExportRequest(const AppState &state,
                                      const SlideExportPreDialogResult &options, fs::path directory)
{
    SlideExportRequest request;
    Player &player = request.player;
    player.slides = state.slidesState->slides;
    player.tracks = state.showState->tracks;
    player.trackRefsByName = state.showState->trackRefsByName;
    player.actors = state.showState->actors;
    player.castChange = selectDisplayedCastChange(state);
    player.slideSize = SlideSizeModel::standard().orientated(state.showState->slideOrientation);
    player.renderScale = kSlideExportRenderScale;
    // Rendering is larger than the output by the render scale: with a scale of 2, a slide of 1000
    // by 500 would have a render size of 2000 by 1000 and an output size of 1000 by 500.
    player.renderSize = player.slideSize.toSize() * kSlideExportRenderScale;
    request.outputSize = player.slideSize.toSize().toSize();

    // These pointers lead into the request's own slides, which must not change until the jobs are
    // built. An id with no slide is skipped, and an id listed twice gives two jobs.
    std::vector<const SlideModel *> chosen;
    for (const std::string &id : options.slideIds)
        if (const SlideModel *slide = player.slides.find(id))
            chosen.push_back(slide);
    // The ids come in whatever order the options hold: slides with indexes 4, 0 and 2 become jobs
    // in the order 0, 2, 4. Equal indexes keep the order of the ids.
    std::ranges::stable_sort(chosen, {}, &SlideModel::index);
    for (const SlideModel *slide : chosen)
        request.jobs.push_back({slide->uid, getSlideName(slide), getSlideFileName(slide)});

    request.directory = std::move(directory);
    request.overwriteExisting = options.overwriteExisting;
    // Clamped as a 64-bit number before the cast, so a huge value cannot wrap around: 0 becomes 1,
    // 85 stays 85 and 5000000000 becomes 100.
    request.quality = int(std::clamp<std::int64_t>(options.compressionRatio, 1, 100));
    request.interpolation = options.interpolationType;
    return request;
}

QFuture<void> deleteJpgsFromDirectory(fs::path directory)
{
    std::error_code error;
    if (!fs::is_directory(directory, error))
        return QtFuture::makeReadyFuture();
    // The listing is completed before the first deletion starts. The iterator throws when the
    // folder cannot be read, so a failed listing reaches the caller directly, not through the
    // future, and nothing has been deleted.
    std::vector<fs::path> files;
    for (const fs::directory_entry &entry : fs::directory_iterator(directory)) {
        std::error_code statusError;
        // is_regular_file follows links, so links have to be ruled out first; a link to a picture
        // is left in place.
        if (entry.is_symlink(statusError) || !entry.is_regular_file(statusError))
            continue;
        if (isSlideImageFileName(entry.path().filename().string()))
            files.push_back(entry.path());
    }
    if (files.empty())
        return QtFuture::makeReadyFuture();
    std::vector<QFuture<void>> deletions;
    // Each task captures its own copy of the path, as the list is gone once this function returns.
    for (const fs::path &file : files)
        deletions.push_back(runInBackground([file] {
            std::error_code removeError;
            // remove also returns false, without an error, for a file that no longer exists. That
            // counts as deleted, since the aim is reached.
            if (!fs::remove(file, removeError) && removeError)
                throw fs::filesystem_error("The picture could not be deleted", file, removeError);
        }));
    // Every deletion has ended before the first failure is raised.
    return QtFuture::whenAll(deletions.begin(), deletions.end())
        .then([](QList<QFuture<void>> ended) {
            // The futures have all ended, so this does not block; it rethrows a stored exception.
            // If the second and third of three deletions failed, the second one's error is raised.
            for (QFuture<void> &deletion : ended)
                deletion.waitForFinished();
        });
}

LastOrvantExportSettingsModel readLastExportSettings(const Storage &storage)
{
    const fs::path path = storage.getOrvantLastExportSettingsFile();
    std::error_code error;
    if (!fs::exists(path, error))
        return {};
    try {
        QFile file(QString::fromStdString(path.string()));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        const QByteArray text = file.readAll();
        // The view points into the byte array, which has to stay alive until the parsing is done.
        return LastOrvantExportSettingsModel::fromJson(
            std::string_view(text.constData(), std::size_t(text.size())));
    } catch (const std::exception &failure) {
        logWarning("Failed to load Orvant Settings file", failure.what());
        return {};
    }
}

void writeLastExportSettings(const Storage &storage, const LastOrvantExportSettingsModel &settings)
{
    const fs::path path = storage.getOrvantLastExportSettingsFile();
    // The settings folder may not exist before the first save, and opening the file would then
    // fail.
    fs::create_directories(path.parent_path());
    // Unbuffered: a buffered save file can commit a file cut short when the disk fills, as the
    // failed flush goes unnoticed.
    QSaveFile file(QString::fromStdString(path.string()));
    const std::string text = settings.toJson();
    // The checks run in order and stop at the first failure, so a file that did not open or took
    // fewer bytes than the text is not committed. QSaveFile then drops its temporary file and the
    // earlier settings stay.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !commitWhole(file))
        throw std::runtime_error(file.errorString().toStdString());
}

Task<void> exportSlidesToImagesTask(Store &store)
{
    const AppStoreServices &services = store.services();
    if (!services.filePanels)
        co_return;
    const LastOrvantExportSettingsModel last =
        store.state()->orvantSettingsState->lastExportSettings;
    QFuture<std::optional<std::string>> choosing = services.filePanels->showOpenDirectoryDialog(
        "Choose", existingFolder(last.exportDirectory));
    const std::optional<std::string> chosen = co_await awaited(std::move(choosing));
    if (!chosen || !services.slideExportDialogs)
        co_return;

    // The settings are read from the state again, as they may have changed while the folder panel
    // was open.
    QFuture<std::optional<SlideExportPreDialogResult>> asking =
        services.slideExportDialogs->showSlideExportPreDialog(
            *chosen, store.state()->orvantSettingsState->lastExportSettings,
            slidesInDeckOrder(*store.state()));
    const std::optional<SlideExportPreDialogResult> options = co_await awaited(std::move(asking));
    if (!options)
        co_return;

    // The folder may have gone while the options were open: said before any progress shows.
    std::error_code missing;
    // Only a definite "does not exist" ends the export here. When the check itself fails, the
    // export goes on and the later steps report what they meet.
    if (!fs::exists(*chosen, missing) && !missing) {
        Task<std::optional<int>> telling = showAlert(store, folderGoneAlert(*chosen));
        co_await std::move(telling);
        co_return;
    }

    if (options->clearExisting) {
        Task<bool> clearing = clearFolderFirst(store, *chosen);
        if (!co_await std::move(clearing))
            co_return;
    }

    // Built from the state as it is now, after the dialogs and the clearing: a slide deleted in
    // the meantime drops out, and edits made since are exported.
    SlideExportRequest request = slideExportRequest(*store.state(), *options, *chosen);
    request.images = services.slideImages;
    Task<std::optional<std::string>> exporting = runSlideExport(store, std::move(request));
    const std::optional<std::string> failure = co_await std::move(exporting);
    // Returning here keeps the last settings as they were, so the options of a failed export are
    // not remembered.
    if (failure) {
        if (services.notices)
            services.notices->show(Notice{NoticeKind::error,
                                          "The slides could not be exported. " + *failure,
                                          std::chrono::seconds(8)});
        co_return;
    }
    showSuccessSnackbar(services.notices, "Slides exported successfully.");
    rememberSettings(store, *options, *chosen);
}

AsyncAction exportSlidesToImages()
{
    return asyncAction("exportSlidesToImages", exportSlidesToImagesTask);
}

} // namespace tavrel
