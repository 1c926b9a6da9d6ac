/*
 * Imports a custom font into the open show and removes fonts from it, as coroutines that the two
 * public actions start with the store. An import runs from the open panel through a duplicate
 * check and the registration with the text engine to the copy in the show's storage, and only then
 * dispatches the font into the manifest. A removal runs the other way: the manifest loses the
 * fonts first, then their files are deleted. Both orders keep the manifest from listing a font
 * whose file is not there.
 */
#include "app/effects/media/font_actions.h"

#include "app/effects/required_services.h"
#include "app/services/file_panels.h"
#include "app/services/font_dialogs.h"
#include "app/store/app_state.h"
#include "app/store/file/file_actions.h"
#include "app/store/fonts/fonts_actions.h"
#include "app/store/store.h"
#include "core/async/future_awaiter.h"
#include "core/font-loading/font_loading.h"
#include "core/models/get_uid.h"
#include "core/storage/media/storage_media.h"
#include "core/storage/storage_exception.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace tavrel {

namespace fs = std::filesystem;

namespace {

constexpr const char *kNoFileMessage =
    "Error reading font file. Please ensure you have selected a valid file.";
constexpr const char *kNotLoadedMessage = "Sorry, an error has occured, font could not be loaded.";
constexpr const char *kAlreadyImportedSuffix = " has already been previously imported.";

const StorageMedia &fontMedia(Store &store)
{
    return mediaFor(store, "The font actions");
}

// Completes when the dialog has closed, so a caller that gives focus back afterwards does not take
// it from an open dialog. Without a dialog service the message is dropped and the task completes
// at once.
Task<void> showFontError(Store &store, std::string message)
{
    FontDialogs *dialogs = store.services().fontDialogs;
    if (!dialogs)
        co_return;
    QFuture<std::optional<bool>> closed = dialogs->showFontImportErrorDialog(std::move(message));
    co_await awaited(std::move(closed));
}

// An unreadable file yields an empty array, as an empty file does; importFont hands either to
// loadFont and goes by its success flag.
QByteArray bytesOf(const fs::path &file)
{
    QFile reader(QString::fromStdString(file.string()));
    if (!reader.open(QIODevice::ReadOnly))
        return {};
    return reader.readAll();
}

// Copies the font file into the show; false when the source is gone or the write failed.
Task<bool> copyIntoShow(Store &store, std::string uid, fs::path source)
{
    QFuture<fs::path> adding = fontMedia(store).addFont(std::move(uid), std::move(source));
    // These two kinds of failure become false, a std::filesystem error included, since it is a
    // std::system_error. Any other exception leaves the coroutine and ends the action with that
    // error.
    try {
        co_await awaited(std::move(adding));
    } catch (const StorageException &) {
        co_return false;
    } catch (const std::system_error &) {
        co_return false;
    }
    co_return true;
}

Task<void> importFont(Store &store, ViewContext context)
{
    FilePanels *panels = store.services().filePanels;
    if (!panels)
        co_return;
    QFuture<FileResult> choosing = panels->showOpenFileDialog({kFontFileType}, "Import");
    const FileResult result = co_await awaited(std::move(choosing));
    // A cancelled panel is the user's answer, not a failure.
    if (!result.result) {
        context.giveFocusBack();
        co_return;
    }
    // The file is preferred and the path is the fallback; a confirmed panel that gives neither, or
    // an empty one, is told as an error.
    const std::optional<std::string> chosen = result.file ? result.file : result.path;
    if (!chosen || chosen->empty()) {
        Task<void> telling = showFontError(store, kNoFileMessage);
        co_await std::move(telling);
        context.giveFocusBack();
        co_return;
    }

    const fs::path source(*chosen);
    const std::string familyName = source.stem().string();
    // This reference looks into the state held now and is not used past the next co_await, as a
    // dispatch during the wait may replace that state.
    const std::vector<FontModel> &required = store.state()->fileState->manifest.requiredFonts;
    // Compares base names only, case included: with "Brand.ttf" in the show, "Brand.otf" is
    // refused too. Checked before loadFont, so a refused duplicate is not registered again.
    if (std::ranges::any_of(required,
                            [&](const FontModel &font) { return font.familyName == familyName; })) {
        Task<void> telling = showFontError(store, familyName + kAlreadyImportedSuffix);
        co_await std::move(telling);
        context.giveFocusBack();
        co_return;
    }

    if (!FontLoading::loadFont(familyName, bytesOf(source)).success) {
        Task<void> telling = showFontError(store, kNotLoadedMessage);
        co_await std::move(telling);
        context.giveFocusBack();
        co_return;
    }

    const std::string extension = source.extension().string();
    FontModel font;
    font.uid = getUid();
    font.familyName = familyName;
    // The ref carries the uid under which addFont stores the file; deleteFont later gets this ref
    // alone to find it.
    font.ref = FontRef{font.uid, extension};
    font.encoding = getFontEncoding(extension);
    // Copied first: a show must never list a font whose file it does not hold.
    Task<bool> copying = copyIntoShow(store, font.uid, source);
    const bool copied = co_await std::move(copying);
    if (!copied) {
        Task<void> telling = showFontError(store, kNotLoadedMessage);
        co_await std::move(telling);
        context.giveFocusBack();
        co_return;
    }
    store.dispatch(AddFont{std::move(font)});
    context.giveFocusBack();
}

Task<void> removeFonts(Store &store, ViewContext context, std::set<std::string> uids)
{
    if (uids.empty())
        co_return;
    // Stays empty without a dialog service or when the dialog closes unanswered; both count as a
    // no, so nothing is removed without an explicit yes.
    std::optional<bool> answer;
    if (FontDialogs *dialogs = store.services().fontDialogs) {
        QFuture<std::optional<bool>> closed = dialogs->showRemoveFontsDialog(uids.size() > 1);
        answer = co_await awaited(std::move(closed));
    }
    if (answer != true) {
        context.giveFocusBack();
        co_return;
    }

    // Read now: the manifest may have changed while the question was open.
    ManifestModel manifest = store.state()->fileState->manifest;
    // With fonts A, B and C in the manifest and the uids B and X, A and C are kept in their order,
    // B's file is deleted, and X is ignored.
    std::vector<FontModel> kept;
    std::vector<FontRef> removed;
    for (const FontModel &font : manifest.requiredFonts) {
        if (uids.contains(font.uid))
            removed.push_back(font.ref);
        else
            kept.push_back(font);
    }
    manifest.requiredFonts = std::move(kept);
    store.dispatch(UpdateCurrentManifest{std::move(manifest)});

    // Starts every deletion before waiting for the first, so they need not run one after another.
    std::vector<QFuture<void>> deleting;
    for (const FontRef &ref : removed)
        deleting.push_back(fontMedia(store).deleteFont(ref));
    for (QFuture<void> &each : deleting)
        co_await awaited(std::move(each));
    context.giveFocusBack();
}

} // namespace

FontEncoding getFontEncoding(std::string_view extension)
{
    return extension == ".otf" ? FontEncoding::otf : FontEncoding::ttf;
}

AsyncAction addCustomFont(ViewContext context)
{
    return asyncAction("addCustomFont", [context = std::move(context)](Store &store) {
        return importFont(store, context);
    });
}

AsyncAction removeCustomFont(ViewContext context, std::set<std::string> uids)
{
    return asyncAction("removeCustomFont",
                       [context = std::move(context), uids = std::move(uids)](Store &store) {
                           return removeFonts(store, context, uids);
                       });
}

} // namespace tavrel
