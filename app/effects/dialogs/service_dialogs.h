#pragma once

#include "app/editor_types/editor_enums.h"
#include "app/services/app_dialogs.h"
#include "core/async/task.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

class Store;

// The alerts that the show-file actions and the close flow show, and how their buttons read.

// "Open Show File": "No" (0) or "Yes" (1).
AlertContent unsavedChangesAlert();
// "Start New Show": the same question; a press outside dismisses it.
AlertContent startNewShowAlert();
// No title; one button "Okay".
AlertContent fileSaveErrorAlert();
// The same alert saying why, when the cause is one the user can mend.
AlertContent fileSaveErrorAlert(std::string text);
// "Close Orvant": "Cancel", "Don't Save", "Save".
AlertContent shutdownConfirmationAlert(const std::string &fileName);
// After a recovered backup has opened; one button "Select", not dismissible.
AlertContent showRecoveredAlert(const std::string &showName);
// Before save-as writes over a show file that the save panel did not ask about (the name chosen
// had another extension): "Cancel" (0) or "Replace" (1); a press outside dismisses it.
AlertContent replaceShowFileAlert(const std::string &fileName);

// A folder the user chose that cannot be listed, named in full; one button "Okay".
AlertContent folderUnreadableAlert(const std::string &folder);
// Slides not exported because the folder's earlier pictures could not all be deleted.
AlertContent folderNotClearedAlert(const std::string &folder);
// The export folder is no longer there: nothing was exported.
AlertContent folderGoneAlert(const std::string &folder);

// The button index of the shutdown question as its result; none when dismissed.
std::optional<ShutdownConfirmationDialogResult>
shutdownConfirmationResult(std::optional<int> pressedButton);

// Shows the alert through store.services().dialogs; nullopt when dismissed or without a host.
Task<std::optional<int>> showAlert(Store &store, AlertContent alert);
// True only when "Yes" was pressed.
Task<bool> showUnsavedChangesDialog(Store &store);
Task<std::optional<ShutdownConfirmationDialogResult>>
showShutdownConfirmationDialog(Store &store, std::string fileName);
// Waits until the user has closed it; with a text, fileSaveErrorAlert(text).
Task<void> showFileSaveErrorDialog(Store &store, std::optional<std::string> text = std::nullopt);

// The sub-messages of the "Shutting down" busy dialog.
inline constexpr std::array<std::string_view, 12> kShutdownWaitingMessages{
    "Finishing writing the show report..",
    "Finishing the cast timesheets...",
    "Having a sunday night office champagne...",
    "Emailing the show report...",
    "Cleaning up the office...",
    "Looking for the serviced apartment key...",
    "Finding out where thirsties is...",
    "Sending the timesheets...",
    "Remembering to stop the archival recording...",
    "Finishing the schedule for next week...",
    "Chasing up department heads for Show report blurbs...",
    "Writing audience reaction paragraph...",
};

// One of kShutdownWaitingMessages, each as likely, from a generator seeded afresh at each call.
std::string getShutdownWaitingMessage();

} // namespace tavrel
