#pragma once

#include "app/containers/splash_screen_container.h"
#include "app/effects/app_store.h"
#include "app/store/app_store_services.h"

#include <QFuture>

#include <filesystem>
#include <functional>
#include <memory>

namespace tavrel {

class AutoBackup;
class Clock;
class FilePanels;
class ImageCompressor;
class LumenoDiscovery;
class MainWindow;
class QtAppDialogs;
class QtClock;
class QtFilePanels;
class QtNotices;
class QtPresetDialogs;
class QtSetupDialogs;
class QtFontDialogs;
class QtSlideDialogs;
class QtShellDialogs;
class QtDocumentDialogs;
class ShowSlideImages;
class QtSlideExportDialogs;
class QtUrlLauncher;
class QtWaitingDialogs;
class Storage;
class StorageMedia;
class UpdateManager;
class UrlLauncher;

// What the application is built from. Null boundaries get their real forms; tests replace the
// clock, the file panels and the URL launcher, and nothing else.
struct AppContextOptions
{
    // Required; outlives the context.
    Storage *storage = nullptr;
    Clock *clock = nullptr;
    FilePanels *filePanels = nullptr;
    UrlLauncher *urlLauncher = nullptr;
    MinimumDurations minimumDurations;
    std::function<QFuture<void>()> closeLogging;
    std::function<QFuture<void>()> stopDiscovery;
    std::function<QFuture<std::filesystem::path>(const std::filesystem::path &)> exportLogs;
    LumenoDiscovery *lumenoDiscovery = nullptr;
    // Null: the single UpdateManager instance.
    UpdateManager *updateManager = nullptr;
    AsyncErrorHandler onAsyncError;
};

// The running application: the clock, the media and the image compressor, the window's
// services, the automatic backup, the store, and the main window wired to all of them. The
// runner and the window tests build it the same way.
class AppContext final
{
public:
    explicit AppContext(AppContextOptions options);
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    Clock &clock() const { return *m_clock; }
    Storage &storage() const { return *m_storage; }
    Store &store() const { return *m_appStore.store; }
    const AppStore &appStore() const { return m_appStore; }
    AutoBackup &autoBackup() const { return *m_autoBackup; }
    MainWindow &window() const { return *m_window; }

    // Shows the window on the home screen.
    void showHome();
    // Shows the window on the splash screen, which finishes the start-up.
    void showSplash(SplashStartup startup);

private:
    std::unique_ptr<QtClock> m_ownClock;
    Clock *m_clock;
    Storage *m_storage;
    std::unique_ptr<StorageMedia> m_media;
    // The open show's decoded pictures, shared by the editor, the slide list and the export.
    std::unique_ptr<ShowSlideImages> m_slideImages;
    std::unique_ptr<ImageCompressor> m_imageCompressor;
    std::unique_ptr<QtAppDialogs> m_dialogs;
    std::unique_ptr<QtWaitingDialogs> m_waitingDialogs;
    std::unique_ptr<QtNotices> m_notices;
    std::unique_ptr<QtFilePanels> m_ownFilePanels;
    std::unique_ptr<QtUrlLauncher> m_ownUrlLauncher;
    // After the file panels: its headshot picker chooses through them.
    std::unique_ptr<QtSetupDialogs> m_setupDialogs;
    std::unique_ptr<QtPresetDialogs> m_presetDialogs;
    std::unique_ptr<QtFontDialogs> m_fontDialogs;
    std::unique_ptr<QtSlideDialogs> m_slideDialogs;
    std::unique_ptr<QtShellDialogs> m_shellDialogs;
    std::unique_ptr<QtDocumentDialogs> m_documentDialogs;
    std::unique_ptr<QtSlideExportDialogs> m_slideExportDialogs;
    std::unique_ptr<AutoBackup> m_autoBackup;
    AppStore m_appStore;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace tavrel
