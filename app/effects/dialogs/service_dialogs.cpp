/*
 * Builds the alerts shown around show files and export folders, and shows alerts through the
 * store's AppDialogs service. showAlert yields the index of the pressed button, and the typed
 * wrappers turn that index into a bool or an enum. The index is a position in the alert's button
 * list, so the order of the labels and the code that reads the answer have to change together.
 */
#include "app/effects/dialogs/service_dialogs.h"

#include "app/store/store.h"
#include "core/async/future_awaiter.h"

#include <random>
#include <utility>

namespace tavrel {

namespace {

constexpr const char *kUnsavedChangesLost =
    "Any unsaved changes will be lost. Are you sure you want to continue?";
// The place of "Yes" in the {"No", "Yes"} lists below. Swapping the labels alone would make "No"
// count as consent.
constexpr int kYes = 1;

} // namespace

AlertContent unsavedChangesAlert()
{
    // The last field says whether a press outside closes the alert: false here, so a button has to
    // be pressed, and true in startNewShowAlert.
    return AlertContent{"Open Show File", kUnsavedChangesLost, {"No", "Yes"}, false};
}

AlertContent startNewShowAlert()
{
    return AlertContent{"Start New Show", kUnsavedChangesLost, {"No", "Yes"}, true};
}

AlertContent fileSaveErrorAlert()
{
    // The literal converts to std::string and so picks the overload below, not this function
    // again.
    return fileSaveErrorAlert("Uh oh, an error occured whilst saving the file. Please try again.");
}

AlertContent fileSaveErrorAlert(std::string text)
{
    return AlertContent{"", std::move(text), {"Okay"}, false};
}

AlertContent shutdownConfirmationAlert(const std::string &fileName)
{
    // shutdownConfirmationResult reads these three buttons as 0, 1 and 2 in this order.
    return AlertContent{"Close Orvant",
                        "Do you want to save changes to " + fileName + "?",
                        {"Cancel", "Don't Save", "Save"},
                        false};
}

AlertContent showRecoveredAlert(const std::string &showName)
{
    return AlertContent{showName + " recovered",
                        "Please select a location to save the file too.",
                        {"Select"},
                        false};
}

AlertContent replaceShowFileAlert(const std::string &fileName)
{
    return AlertContent{"Replace Show File",
                        fileName + " already exists. Do you want to replace it?",
                        {"Cancel", "Replace"},
                        true};
}

namespace {

// A note about a folder the user chose, with one button "Okay"; a press outside closes it.
AlertContent folderNote(std::string text)
{
    return AlertContent{"", std::move(text), {"Okay"}, true};
}

} // namespace

AlertContent folderUnreadableAlert(const std::string &folder)
{
    return folderNote("The folder \"" + folder +
                      "\" could not be read. Please check that it still exists and that you are "
                      "allowed to open it.");
}

AlertContent folderNotClearedAlert(const std::string &folder)
{
    return folderNote("Not every picture in the folder \"" + folder +
                      "\" could be deleted, so no slides were exported. Please check that you "
                      "are allowed to change the folder.");
}

AlertContent folderGoneAlert(const std::string &folder)
{
    return folderNote("The folder \"" + folder +
                      "\" no longer exists, so no slides were exported. Please choose another "
                      "folder.");
}

std::optional<ShutdownConfirmationDialogResult>
shutdownConfirmationResult(std::optional<int> pressedButton)
{
    if (!pressedButton)
        return std::nullopt;
    switch (*pressedButton) {
    case 0:
        return ShutdownConfirmationDialogResult::cancel;
    case 1:
        return ShutdownConfirmationDialogResult::dontSave;
    case 2:
        return ShutdownConfirmationDialogResult::saveChanges;
    // An index that matches no button is treated like a dismissal, so it leads neither to saving
    // nor to discarding.
    default:
        return std::nullopt;
    }
}

Task<std::optional<int>> showAlert(Store &store, AlertContent alert)
{
    AppDialogs *dialogs = store.services().dialogs;
    // Callers cannot tell a missing host from a dismissed alert; both have to be handled as "no
    // answer".
    if (!dialogs)
        co_return std::nullopt;
    QFuture<std::optional<int>> closed = dialogs->showAlert(std::move(alert));
    co_return co_await awaited(std::move(closed));
}

Task<bool> showUnsavedChangesDialog(Store &store)
{
    Task<std::optional<int>> alert = showAlert(store, unsavedChangesAlert());
    const std::optional<int> pressed = co_await std::move(alert);
    // An empty optional never equals a number, so a dismissal reads as "No": only 1 gives true,
    // while 0 and nullopt give false.
    co_return pressed == kYes;
}

Task<std::optional<ShutdownConfirmationDialogResult>>
showShutdownConfirmationDialog(Store &store, std::string fileName)
{
    Task<std::optional<int>> alert = showAlert(store, shutdownConfirmationAlert(fileName));
    const std::optional<int> pressed = co_await std::move(alert);
    co_return shutdownConfirmationResult(pressed);
}

Task<void> showFileSaveErrorDialog(Store &store, std::optional<std::string> text)
{
    // A text that is present but empty still counts as given and is shown as it is.
    Task<std::optional<int>> alert =
        showAlert(store, text ? fileSaveErrorAlert(std::move(*text)) : fileSaveErrorAlert());
    co_await std::move(alert);
}

std::string getShutdownWaitingMessage()
{
    std::random_device device;
    std::mt19937 generator(device());
    // Both bounds are included, hence the - 1: twelve messages give picks from 0 to 11. The list
    // must not be empty, or the upper bound would wrap round to the largest size_t.
    std::uniform_int_distribution<std::size_t> pick(0, kShutdownWaitingMessages.size() - 1);
    return std::string(kShutdownWaitingMessages[pick(generator)]);
}

} // namespace tavrel
