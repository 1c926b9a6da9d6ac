#pragma once

#include "app/effects/async/async_action.h"
#include "core/async/task.h"

#include <QByteArray>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tavrel {

class Store;

// Where a show to open comes from: bytes (a download, the demonstration show), a file, or,
// with neither, the open panel.
struct OpenShowfileSource
{
    bool isDemoShow = false;
    std::optional<QByteArray> sourceByteData;
    std::optional<std::filesystem::path> sourceFile;
};

inline constexpr const char *kInvalidShowfileMessage =
    "File invalid. Please ensure you selected the correct file and try again.";
inline constexpr const char *kNewerShowfileMessage =
    "This file was created with a newer version of Tavrel, please update your current version.";
// A sound show file whose files the disk or the folder would not take; reason is the system's.
std::string showNotWrittenMessage(const std::string &reason);

// Opens a show file into the store under "Loading...": validates it, unpacks it into the active
// show, registers its fonts and replaces the show in the store; afterwards there are no unsaved
// changes, and the backup file, which holds other work, is removed. True when a show was loaded;
// false when the panel was cancelled or the file refused: one notice says why, also for a file that
// cannot be read or unpacked or whose documents cannot be read (the cause is logged), and one
// whose files could not be written gives showNotWrittenMessage. The open show
// stays as it was. Giving both bytes and a file is a caller error (std::invalid_argument). No
// backup is written while it runs.
Task<bool> openShowfileFrom(Store &store, OpenShowfileSource source);

// Writes the show to its current file under "Saving..."; a show without a file, or whose file
// is gone, is saved as a new file instead. True when written; a show written removes the
// backup file, which holds older work.
Task<bool> saveShowfile(Store &store);
// Asks for a new file (its extension becomes ".tavrel") and writes the show there; the file
// becomes the show's file, and the backup file goes as for saveShowfile. True when written; false
// when cancelled or failed, the show then keeping its file.
Task<bool> saveShowfileAs(Store &store, std::optional<std::string> suggestedName = std::nullopt);
// Clears the active show and the backup file and starts a new empty one.
Task<void> createShowfile(Store &store);

// The unsaved-changes question, the open panel, then the editor whatever the outcome.
AsyncAction openShowfile();
AsyncAction saveShowfileAction();
AsyncAction saveShowfileAsAction();
// "Start New Show": only "Yes" clears the show.
AsyncAction createNewShowfile();
// Opens the automatic backup and asks where to save it (suggesting showName +
// "_RECOVERED.tavrel"). Until that save, the show is unsaved and the backup stays, so a crash
// meanwhile offers it again. When that save does not happen, the show has no file, so it is
// never saved over the backup. leaveStartScreen runs at the end either way (the start
// screen's way to the home screen). A backup that cannot be opened gives the open's notice only:
// no question, no save, and the start screen stays.
AsyncAction recoverShowfile(std::string showName, std::function<void()> leaveStartScreen = {});

} // namespace tavrel
