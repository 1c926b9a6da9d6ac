#pragma once

#include "app/store/tour/tour_memory.h"

#include <QFuture>

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace tavrel {

class AppDialogs;
class AutoBackup;
class Clock;
class DocumentDialogs;
class FilePanels;
class FontDialogs;
class ImageCompressor;
class LumenoDiscovery;
class Notices;
class PresetDialogs;
class RootNavigator;
class SetupDialogs;
class ShellDialogs;
class SlideDialogs;
class SlideExportDialogs;
class SlideImageSource;
class Storage;
class StorageMedia;
class UpdateManager;
class UrlLauncher;
class WaitingDialogs;

// How long the busy dialogs stay up at least; benchmarks set them to zero.
struct MinimumDurations
{
    std::chrono::milliseconds saving = std::chrono::seconds(2);
    std::chrono::milliseconds loading = std::chrono::seconds(3);
    std::chrono::milliseconds shuttingDown = std::chrono::seconds(3);
    std::chrono::milliseconds loadingFonts = std::chrono::seconds(3);
    std::chrono::milliseconds progress = std::chrono::seconds(2);
    std::chrono::milliseconds processingPhoto = std::chrono::seconds(1);
    std::chrono::milliseconds savingLogs = std::chrono::seconds(3);
    std::chrono::milliseconds deviceTransfer = std::chrono::seconds(3);
    std::chrono::milliseconds deletingJpgs = std::chrono::seconds(2);
};

// Whether the close flow is running: a second close request meanwhile does nothing. One per
// bundle of services, shared by its copies, so one per store.
struct ApplicationCloseGuard
{
    bool running = false;
};

// Told about an exception that escaped an asynchronous action (or a state listener), with the
// action's name. It must not throw.
using AsyncErrorHandler = std::function<void(std::string_view actionName, std::exception_ptr)>;

// The one way asynchronous actions reach the outside: they take what they need from
// store.services(), never from a singleton, so tests hand in fakes for the operating system's
// boundaries and real objects for the rest. Whoever builds the bundle owns the services, and
// they outlive the store. The window's services (dialogs, file panels, notices, waiting dialogs,
// the URL launcher) are the window's; tests script them.
struct AppStoreServices
{
    // Time and timers; required.
    Clock *clock = nullptr;
    Storage *storage = nullptr;
    // The media files of the storage's active show.
    StorageMedia *media = nullptr;
    ImageCompressor *imageCompressor = nullptr;
    // Shows the "No more actions to undo" notice; may be empty.
    std::function<void()> onNothingToUndo;
    // Where errors of asynchronous actions go; empty logs them on the general logger.
    AsyncErrorHandler onAsyncError;

    // The window's services; null while no window exists (dialogs then give no result, notices
    // are dropped, panels count as cancelled).
    AppDialogs *dialogs = nullptr;
    WaitingDialogs *waitingDialogs = nullptr;
    Notices *notices = nullptr;
    FilePanels *filePanels = nullptr;
    UrlLauncher *urlLauncher = nullptr;
    SetupDialogs *setupDialogs = nullptr;
    PresetDialogs *presetDialogs = nullptr;
    FontDialogs *fontDialogs = nullptr;
    SlideDialogs *slideDialogs = nullptr;
    ShellDialogs *shellDialogs = nullptr;
    DocumentDialogs *documentDialogs = nullptr;
    // Null while no window is mounted: leaving the splash screen then does nothing.
    RootNavigator *rootNavigator = nullptr;

    // What the update actions use; null: the single UpdateManager instance.
    UpdateManager *updateManager = nullptr;
    SlideExportDialogs *slideExportDialogs = nullptr;
    // The open show's pictures for the slide export; null draws none.
    const SlideImageSource *slideImages = nullptr;

    // The unsaved-changes flag and the periodic backup; may be null (no backups).
    AutoBackup *autoBackup = nullptr;
    MinimumDurations minimumDurations;

    // Closing the application: flushes and closes the log file, and ends the device search.
    // Empty hooks complete at once.
    std::function<QFuture<void>()> closeLogging;
    std::function<QFuture<void>()> stopDiscovery;
    // Packs the log files into a zip archive at the path; empty: there are no logs to save.
    std::function<QFuture<std::filesystem::path>(const std::filesystem::path &)> exportLogs;
    // The device search; null when it did not start (the search actions then fail). A device
    // that sends nothing for deviceInactivityTimeout fails its request.
    LumenoDiscovery *lumenoDiscovery = nullptr;
    std::chrono::milliseconds deviceInactivityTimeout = std::chrono::seconds(30);
    std::shared_ptr<ApplicationCloseGuard> closeGuard = std::make_shared<ApplicationCloseGuard>();
    // The guided tour's saved states and trigger; one per store.
    std::shared_ptr<TourMemory> tour = std::make_shared<TourMemory>();
};

} // namespace tavrel
