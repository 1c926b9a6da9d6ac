#include "app/effects/file/showfile_actions.h"

#include "app/effects/async/waiting_dialog.h"
#include "app/effects/backup/auto_backup.h"
#include "app/effects/backup/unsaved_status.h"
#include "app/effects/dialogs/service_dialogs.h"
#include "app/effects/file/show_file_writing.h"
#include "app/effects/nav/change_primary_route.h"
#include "app/effects/required_services.h"
#include "app/services/app_dialogs.h"
#include "app/services/file_panels.h"
#include "app/services/notices.h"
#include "app/store/app_state.h"
#include "app/store/common_actions.h"
#include "app/store/file/file_actions.h"
#include "app/store/fonts/fonts_actions.h"
#include "app/store/store.h"
#include "core/async/future_awaiter.h"
#include "core/logging/log_fallback.h"
#include "core/models/get_uid.h"
#include "core/slides/imported_show_data.h"
#include "core/storage/storage.h"
#include "core/storage/storage_exception.h"

#include "tavrel_version.h"

#include <QFile>

#include <exception>
#include <map>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace tavrel {

namespace fs = std::filesystem;

namespace {

constexpr const char *kShowfileExtension = ".tavrel";

Storage &storageOf(Store &store)
{
    return storageFor(store, "The show-file actions");
}

void showNotice(Store &store, NoticeKind kind, std::string message)
{
    if (Notices *notices = store.services().notices)
        notices->show(Notice{kind, std::move(message)});
}

// The backup on disk holds older work than the show now open, or other work: it must never be
// offered as what a crash lost. Queued behind any backup still being written.
void discardEarlierBackup(Store &store)
{
    if (Storage *storage = store.services().storage)
        storage->discardBackupFile();
}

// After a successful open or save the show on disk is the show in the store.
void markSaved(Store &store)
{
    markNoUnsavedChanges(store);
    if (AutoBackup *autoBackup = store.services().autoBackup)
        autoBackup->stopPeriodicBackups();
    discardEarlierBackup(store);
}

// Where an open reads from: the backup being recovered is the only copy of its show until that
// show is saved somewhere.
enum class OpenedFrom { showFile, backup };

// The loading step's outcome: a refusal text, or the show read from the file.
struct LoadedShowfile
{
    std::optional<std::string> refusal;
    ImportedShowData show;
};

// Only a manifest naming a newer file version says so; anything else that is refused is an
// invalid file to the user.
const char *refusalText(const ShowfileValidationResult &validation)
{
    return validation.reason == ShowfileValidationFailReason::incompatiableFileVersion
               ? kNewerShowfileMessage
               : kInvalidShowfileMessage;
}

Task<LoadedShowfile> readShowfile(Storage &storage, OpenShowfileSource source)
{
    QFuture<ShowfileValidationResult> validating =
        source.sourceByteData ? storage.validateShowfile(*source.sourceByteData)
                              : storage.validateShowfile(*source.sourceFile);
    const ShowfileValidationResult validation = co_await awaited(std::move(validating));
    if (!validation.isValid)
        co_return LoadedShowfile{refusalText(validation), {}};
    // A file is unpacked where it lies, without a copy of it in memory.
    QFuture<ImportedShowData> loading = source.sourceByteData
                                            ? storage.loadArchivedShowfile(*source.sourceByteData)
                                            : storage.loadArchivedShowfile(*source.sourceFile);
    ImportedShowData show = co_await awaited(std::move(loading));
    co_return LoadedShowfile{std::nullopt, std::move(show)};
}

// Only files that could not be written say so; every other failure is the file's to the user.
std::string loadFailureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const StorageException &storageError) {
        if (storageError.kind() == StorageErrorKind::notWritten)
            return showNotWrittenMessage(storageError.reason());
    } catch (...) {
    }
    return kInvalidShowfileMessage;
}

// A file that cannot be read, or whose documents cannot (broken JSON, an entry packed in a way
// the zip reader lacks), is refused like an invalid one; one whose files the disk cannot take
// says that instead. Either way the storage has left the active show as it was. The cause goes
// to the log.
Task<LoadedShowfile> loadShowfile(Storage &storage, OpenShowfileSource source)
{
    std::exception_ptr error;
    try {
        Task<LoadedShowfile> reading = readShowfile(storage, std::move(source));
        LoadedShowfile loaded = co_await std::move(reading);
        co_return loaded;
    } catch (...) {
        error = std::current_exception();
    }
    logWarning("The show file could not be read.", describeException(error));
    co_return LoadedShowfile{loadFailureText(error), {}};
}

// The fonts the loading dialog registered, as the manifest lists them, in the dialog's order.
Task<std::vector<FontModel>> loadRequiredFonts(Store &store, std::vector<FontModel> required)
{
    AppDialogs *dialogs = store.services().dialogs;
    if (required.empty() || !dialogs)
        co_return std::vector<FontModel>{};
    std::map<std::string, FontModel> byUid;
    for (const FontModel &font : required)
        byUid.emplace(font.ref.uid, font);
    QFuture<std::optional<LoadingFontsDialogResult>> closed =
        dialogs->showLoadingFontsDialog(std::move(required));
    std::optional<LoadingFontsDialogResult> result;
    try {
        result = co_await awaited(std::move(closed));
    } catch (...) {
        // The dialog closed with no fonts; the show opens all the same and the error is logged.
        store.reportAsyncError("LoadingFontsDialog", std::current_exception());
    }
    std::vector<FontModel> loaded;
    if (result) {
        for (const std::string &uid : result->loadedFontUids) {
            if (const auto found = byUid.find(uid); found != byUid.end())
                loaded.push_back(found->second);
        }
    }
    co_return loaded;
}

// openShowfileFrom, giving the opened file's own manifest (before its name and demonstration
// flag are set), or nullopt when nothing was opened.
Task<std::optional<ManifestModel>>
openShowfileGivingManifest(Store &store, OpenShowfileSource source,
                           OpenedFrom openedFrom = OpenedFrom::showFile)
{
    if (source.sourceByteData && source.sourceFile)
        throw std::invalid_argument(
            "You cannot provide the targetFile and byteData parameters at the same time");
    const AppStoreServices &services = store.services();
    if (!source.sourceByteData && !source.sourceFile) {
        if (!services.filePanels)
            co_return std::nullopt;
        QFuture<FileResult> choosing =
            services.filePanels->showOpenFileDialog({kShowFileType}, "Open");
        const FileResult chosen = co_await awaited(std::move(choosing));
        if (!chosen.result || !chosen.path)
            co_return std::nullopt;
        source.sourceFile = fs::path(*chosen.path);
    }
    Storage &storage = storageOf(store);

    // Until the store holds the new show, the active show's files are not the store's show.
    const AutoBackup::Pause pause = AutoBackup::pause(services.autoBackup);
    Task<LoadedShowfile> loading = loadShowfile(storage, source);
    Task<LoadedShowfile> waiting = showGeneralWaitingDialog(store, std::move(loading), "Loading...",
                                                            services.minimumDurations.loading);
    LoadedShowfile loaded = co_await std::move(waiting);
    if (loaded.refusal) {
        showNotice(store, NoticeKind::plainWithErrorIcon, *loaded.refusal);
        co_return std::nullopt;
    }

    const ManifestModel imported = loaded.show.manifest;
    Task<std::vector<FontModel>> fontsLoading = loadRequiredFonts(store, imported.requiredFonts);
    std::vector<FontModel> fonts = co_await std::move(fontsLoading);

    store.dispatch(
        ImportShowData{std::make_shared<const ImportedShowData>(std::move(loaded.show))});
    ManifestModel manifest = imported;
    manifest.fileName = source.sourceFile ? source.sourceFile->stem().string() : std::string();
    manifest.isDemoShow = source.isDemoShow;
    store.dispatch(UpdateCurrentFileDetails{
        std::move(manifest), source.sourceFile ? source.sourceFile->string() : std::string()});
    store.dispatch(SetLoadedFonts{std::move(fonts)});
    showNotice(store, NoticeKind::plain, "Show File Loaded");
    if (openedFrom == OpenedFrom::backup) {
        // Unsaved until saved somewhere, so a crash before that offers the backup again; the
        // backup already holds this show, so no new one is due.
        markUnsavedChanges(store);
        if (AutoBackup *autoBackup = services.autoBackup)
            autoBackup->stopPeriodicBackups();
        co_return imported;
    }
    // The dispatches above marked the show changed; it is the file's show.
    markSaved(store);
    co_return imported;
}

// What a save's write gave: whether the show was written, and when it was refused for media files
// missing from the active show, those media.
struct SaveWrite
{
    bool written = false;
    std::vector<MissingMedium> missing;
};

// A show file that came without some of its media opens all the same, but no show file is
// written without them: the writer fails on the first file that is not there. Which media are
// missing, and who refers to each, is only looked for then.
std::vector<MissingMedium> missingMediaBehind(const std::exception_ptr &error,
                                              const AppState &state, const Storage &storage)
{
    try {
        std::rethrow_exception(error);
    } catch (const fs::filesystem_error &failure) {
        if (failure.code() == std::errc::no_such_file_or_directory)
            return mediaWithoutFile(state, storage);
    } catch (...) {
    }
    return {};
}

// A write that fails before packing (a medium missing from the active show, the staging folder)
// is a failed save to the user too: it is logged and the save-error dialog follows, instead of
// the busy dialog closing without a word. state is the show the arguments were made from.
Task<SaveWrite> writeUnderSavingDialog(Store &store, AppStatePtr state,
                                       WriteCurrentShowArguments arguments)
{
    QFuture<FileWriteResult> writing =
        storageOf(store).writeCurrentShowToArchive(std::move(arguments));
    Task<FileWriteResult> waiting = showGeneralWaitingDialog(
        store, std::move(writing), "Saving...", store.services().minimumDurations.saving);
    std::exception_ptr error;
    try {
        const FileWriteResult result = co_await std::move(waiting);
        co_return SaveWrite{result.success, {}};
    } catch (...) {
        error = std::current_exception();
    }
    store.reportAsyncError("writeCurrentShowToArchive", error);
    co_return SaveWrite{false, missingMediaBehind(error, *state, storageOf(store))};
}

// The file created as the save-as target goes again when the write fails.
void removeCreatedPlaceholder(const fs::path &file)
{
    std::error_code ec;
    if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0)
        fs::remove(file, ec);
}

// The manifest fields every save writes alike. Its fonts stay the show's own: a font this
// machine could not load is still the show's.
void stampSaveFields(ManifestModel &manifest)
{
    manifest.fileVersion = kCurrentShowFileVersion;
    manifest.createdByVersion = kApplicationVersion;
}

// "a", "a and b", "a, b and c".
std::string joinedList(const std::vector<std::string> &items)
{
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            joined += i + 1 == items.size() ? " and " : ", ";
        joined += items[i];
    }
    return joined;
}

std::string quoted(const std::string &text)
{
    return '"' + text + '"';
}

// Names the fonts a save left out; the setup page lists them all the same.
std::string leftOutFontsMessage(const std::vector<std::string> &families)
{
    std::vector<std::string> names;
    for (const std::string &family : families)
        names.push_back(quoted(family));
    if (families.size() == 1)
        return "The font " + joinedList(names) +
               " has no file in this show and was left out of the saved file.";
    return "The fonts " + joinedList(names) +
           " have no files in this show and were left out of the saved file.";
}

// A whole folder of photos may be gone: the alert names this many and counts the rest.
constexpr std::size_t kNamedMissingMedia = 5;

// What the save-error alert says when media files are missing: who refers to each (a slide's
// pictures together), and that choosing them again lets the show be saved.
std::string missingMediaMessage(const std::vector<MissingMedium> &missing)
{
    using Kind = MissingMedium::Kind;
    std::vector<std::string> phrases;
    for (std::size_t i = 0; i < missing.size();) {
        const MissingMedium &medium = missing[i];
        std::size_t same = 1;
        while (i + same < missing.size() && missing[i + same] == medium)
            ++same;
        switch (medium.kind) {
        case Kind::photo:
            same = 1;
            phrases.push_back("the photo of the artist " + quoted(medium.owner));
            break;
        case Kind::background:
            same = 1;
            phrases.push_back("the background of the slide " + quoted(medium.owner));
            break;
        case Kind::picture:
            phrases.push_back(
                (same == 1 ? std::string("a picture") : std::to_string(same) + " pictures") +
                " on the slide " + quoted(medium.owner));
            break;
        }
        i += same;
    }
    if (phrases.size() > kNamedMissingMedia + 1) {
        const std::size_t more = phrases.size() - kNamedMissingMedia;
        phrases.resize(kNamedMissingMedia);
        phrases.push_back(std::to_string(more) + " more");
    }
    return "Uh oh, the file could not be saved because the show is missing " + joinedList(phrases) +
           ". Choose " + (missing.size() == 1 ? "it" : "them") +
           " again and the show can be saved.";
}

// The end of a save: the save-error dialog after a failed write, naming the missing media when
// they were the cause; after a good one the "Show Saved" notice, then one naming the fonts the
// file lacks, and the show on disk is the store's.
Task<bool> finishSave(Store &store, const SaveWrite &write,
                      const std::vector<std::string> &leftOutFonts)
{
    if (!write.written) {
        std::optional<std::string> text;
        if (!write.missing.empty())
            text = missingMediaMessage(write.missing);
        Task<void> telling = showFileSaveErrorDialog(store, std::move(text));
        co_await std::move(telling);
        co_return false;
    }
    showNotice(store, NoticeKind::plain, "Show Saved");
    if (!leftOutFonts.empty())
        showNotice(store, NoticeKind::plainWithErrorIcon, leftOutFontsMessage(leftOutFonts));
    markSaved(store);
    co_return true;
}

Task<void> openShowfileThenEditor(Store &store)
{
    Task<bool> asking = showUnsavedChangesDialog(store);
    if (!co_await std::move(asking))
        co_return;
    try {
        Task<bool> opening = openShowfileFrom(store, OpenShowfileSource{});
        co_await std::move(opening);
    } catch (...) {
        store.dispatch(changePrimaryRoute(PrimaryRoute::editor));
        throw;
    }
    store.dispatch(changePrimaryRoute(PrimaryRoute::editor));
}

Task<void> createNewShowfileAfterQuestion(Store &store)
{
    Task<std::optional<int>> asking = showAlert(store, startNewShowAlert());
    const std::optional<int> pressed = co_await std::move(asking);
    if (pressed != 1)
        co_return;
    Task<void> creating = createShowfile(store);
    co_await std::move(creating);
}

Task<void> recoverBackup(Store &store, std::string showName, std::function<void()> leaveStartScreen)
{
    OpenShowfileSource source;
    source.sourceFile = storageOf(store).getBackupFile();
    Task<std::optional<ManifestModel>> opening =
        openShowfileGivingManifest(store, source, OpenedFrom::backup);
    const std::optional<ManifestModel> opened = co_await std::move(opening);
    // Its notice has said why; nothing was recovered, so nothing is to be saved, and the start
    // screen stays with its other ways in.
    if (!opened)
        co_return;

    Task<std::optional<int>> telling = showAlert(store, showRecoveredAlert(showName));
    co_await std::move(telling);
    Task<bool> saving = saveShowfileAs(store, showName + "_RECOVERED" + kShowfileExtension);
    bool saved = false;
    std::exception_ptr saveError;
    try {
        saved = co_await std::move(saving);
    } catch (...) {
        saveError = std::current_exception();
    }
    if (!saved) {
        // The backup file is no place to save to (the next backup overwrites it): the show has
        // no file and keeps its unsaved changes until it is saved somewhere.
        ManifestModel manifest = store.state()->fileState->manifest;
        manifest.fileName = opened->fileName;
        store.dispatch(UpdateCurrentFileDetails{std::move(manifest), std::string()});
        markUnsavedChanges(store);
        if (AutoBackup *autoBackup = store.services().autoBackup)
            autoBackup->startPeriodicBackups();
    }
    if (leaveStartScreen)
        leaveStartScreen();
    if (saveError)
        std::rethrow_exception(saveError);
}

} // namespace

std::string showNotWrittenMessage(const std::string &reason)
{
    return "The show could not be opened because its files could not be written to disk: " +
           reason + ".";
}

Task<bool> openShowfileFrom(Store &store, OpenShowfileSource source)
{
    Task<std::optional<ManifestModel>> opening =
        openShowfileGivingManifest(store, std::move(source));
    const std::optional<ManifestModel> opened = co_await std::move(opening);
    co_return opened.has_value();
}

Task<bool> saveShowfile(Store &store)
{
    const AppStatePtr state = store.state();
    const std::string path = state->fileState->currentFilePath;
    std::error_code ec;
    if (path.empty() || !fs::exists(fs::path(path), ec)) {
        Task<bool> savingAs = saveShowfileAs(store);
        co_return co_await std::move(savingAs);
    }
    ManifestModel manifest = state->fileState->manifest;
    manifest.modified = manifestTimestamp(store.clock().currentDateTime());
    stampSaveFields(manifest);

    const std::vector<std::string> leftOutFonts = fontsWithoutFile(manifest, storageOf(store));
    Task<SaveWrite> writing = writeUnderSavingDialog(
        store, state, showWriteArguments(*state, std::move(manifest), path, storageOf(store)));
    const SaveWrite written = co_await std::move(writing);
    Task<bool> finishing = finishSave(store, written, leftOutFonts);
    co_return co_await std::move(finishing);
}

Task<bool> saveShowfileAs(Store &store, std::optional<std::string> suggestedName)
{
    FilePanels *panels = store.services().filePanels;
    if (!panels)
        co_return false;
    QFuture<std::optional<std::string>> choosing =
        panels->showSaveFileDialog({kShowFileType}, std::move(suggestedName));
    const std::optional<std::string> chosen = co_await awaited(std::move(choosing));
    if (!chosen)
        co_return false;
    fs::path file(*chosen);
    file.replace_extension(kShowfileExtension);

    // The panel asked before replacing the file it gave; a file it never named is asked about
    // here, or another show would be written over without a word.
    std::error_code ec;
    if (file != fs::path(*chosen) && fs::exists(file, ec)) {
        Task<std::optional<int>> asking =
            showAlert(store, replaceShowFileAlert(file.filename().string()));
        if (co_await std::move(asking) != 1)
            co_return false;
    }

    // An existing file stays as it is until the write replaces it.
    bool createdHere = false;
    if (!fs::exists(file, ec)) {
        QFile placeholder(QString::fromStdString(file.string()));
        createdHere = placeholder.open(QIODevice::WriteOnly);
    }

    const AppStatePtr state = store.state();
    const QDateTime now = store.clock().currentDateTime();
    ManifestModel manifest = state->fileState->manifest;
    manifest.modified = "";
    manifest.created = manifestTimestamp(now);
    if (manifest.showId.empty())
        manifest.showId = getUid();
    manifest.fileName = file.stem().string();
    manifest.isDemoShow = false;
    stampSaveFields(manifest);

    const std::vector<std::string> leftOutFonts = fontsWithoutFile(manifest, storageOf(store));
    Task<SaveWrite> writing = writeUnderSavingDialog(
        store, state, showWriteArguments(*state, manifest, file, storageOf(store)));
    const SaveWrite written = co_await std::move(writing);
    if (written.written)
        store.dispatch(UpdateCurrentFileDetails{std::move(manifest), file.string()});
    else if (createdHere)
        removeCreatedPlaceholder(file);
    Task<bool> finishing = finishSave(store, written, leftOutFonts);
    co_return co_await std::move(finishing);
}

Task<void> createShowfile(Store &store)
{
    // The storage clears the files while the store still holds the old show.
    const AutoBackup::Pause pause = AutoBackup::pause(store.services().autoBackup);
    QFuture<void> clearing = storageOf(store).deleteActiveShow();
    co_await awaited(std::move(clearing));
    discardEarlierBackup(store);
    store.dispatch(CreateNewShowFile{});
    markUnsavedChanges(store);
}

AsyncAction openShowfile()
{
    return AsyncAction{"openShowfile", openShowfileThenEditor};
}

AsyncAction saveShowfileAction()
{
    return asyncAction("saveShowfile", saveShowfile);
}

AsyncAction saveShowfileAsAction()
{
    return asyncAction("saveShowfileAs", [](Store &store) { return saveShowfileAs(store); });
}

AsyncAction createNewShowfile()
{
    return AsyncAction{"createNewShowfile", createNewShowfileAfterQuestion};
}

AsyncAction recoverShowfile(std::string showName, std::function<void()> leaveStartScreen)
{
    return AsyncAction{"recoverShowfile",
                       [showName = std::move(showName),
                        leaveStartScreen = std::move(leaveStartScreen)](Store &store) {
                           return recoverBackup(store, showName, leaveStartScreen);
                       }};
}

} // namespace tavrel
