/*
 * Builds the running application in one constructor and takes it down in the destructor. The order
 * is services, then the window, then the store, which gets plain pointers to both. A second pass
 * then hands back what did not exist earlier: the store to the link callbacks, and the window's
 * hosts to the dialogs and notices. The two show methods put a screen bound to the store into the
 * window before showing it.
 */
#include "app/app_context.h"

#include "app/effects/backup/auto_backup.h"
#include "app/effects/export/slide_export_actions.h"
#include "app/effects/help/help_actions.h"
#include "app/main_window.h"
#include "app/presentation/qt_document_dialogs.h"
#include "app/presentation/qt_font_dialogs.h"
#include "app/presentation/qt_preset_dialogs.h"
#include "app/presentation/qt_setup_dialogs.h"
#include "app/presentation/qt_shell_dialogs.h"
#include "app/presentation/qt_slide_dialogs.h"
#include "app/presentation/qt_slide_export_dialogs.h"
#include "app/screens/home/window_manager.h"
#include "app/services/qt_app_dialogs.h"
#include "app/services/qt_file_panels.h"
#include "app/services/qt_notices.h"
#include "app/services/qt_url_launcher.h"
#include "app/services/qt_waiting_dialogs.h"
#include "app/services/show_slide_images.h"
#include "app/store/orvant_settings/orvant_settings_actions.h"
#include "core/async/qt_clock.h"
#include "core/image_compressor/image_compressor.h"
#include "core/storage/media/storage_media.h"
#include "core/storage/storage.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

#include <stdexcept>

namespace tavrel {

// Taken by value, so the callbacks can be moved out and a null clock filled in. If a step throws,
// the destructor does not run; the members built so far then go in reverse order of declaration,
// which still puts the window before the store.
AppContext::AppContext(AppContextOptions options)
{
    // Checked before anything is built, as the media object and the backup path below both
    // dereference the storage.
    if (!options.storage)
        throw std::invalid_argument("AppContext needs the storage service");
    m_storage = options.storage;
    // A clock passed in stays the caller's. One made here is the first member declared, so it is
    // destroyed last, after the services that were given a reference to it.
    if (!options.clock) {
        m_ownClock = std::make_unique<QtClock>();
        options.clock = m_ownClock.get();
    }
    m_clock = options.clock;
    m_media = std::make_unique<StorageMedia>(StorageMedia::of(*m_storage));
    m_slideImages = std::make_unique<ShowSlideImages>(m_media->show());
    m_imageCompressor = std::make_unique<ImageCompressor>();
    // Requests made before the worker runs are held, so nothing waits for it here.
    m_imageCompressor->spinUp();

    const MinimumDurations &durations = options.minimumDurations;
    m_dialogs = std::make_unique<QtAppDialogs>(*m_clock, m_storage, durations.loadingFonts);
    m_waitingDialogs = std::make_unique<QtWaitingDialogs>(*m_clock, durations.progress);
    m_notices = std::make_unique<QtNotices>();
    // The local pointer serves both cases. The owning member is filled just when the caller gave
    // no panels, and the wiring at the end tests it to tell the two apart.
    FilePanels *filePanels = options.filePanels;
    if (!filePanels) {
        m_ownFilePanels = std::make_unique<QtFilePanels>();
        filePanels = m_ownFilePanels.get();
    }
    UrlLauncher *urlLauncher = options.urlLauncher;
    if (!urlLauncher) {
        m_ownUrlLauncher = std::make_unique<QtUrlLauncher>();
        urlLauncher = m_ownUrlLauncher.get();
    }
    m_setupDialogs = std::make_unique<QtSetupDialogs>(*filePanels);
    m_fontDialogs = std::make_unique<QtFontDialogs>();
    m_slideDialogs = std::make_unique<QtSlideDialogs>();
    m_shellDialogs = std::make_unique<QtShellDialogs>();
    m_documentDialogs = std::make_unique<QtDocumentDialogs>();
    m_slideExportDialogs = std::make_unique<QtSlideExportDialogs>();
    m_autoBackup = std::make_unique<AutoBackup>(*m_clock, m_storage->getBackupStatusFile());
    // Before the store: the store's actions leave the splash screen through it.
    m_window = std::make_unique<MainWindow>(*m_clock);

    // The services hold plain pointers and own none of these objects. Their owning members are
    // declared before the store, so apart from the window they outlive it.
    AppStoreServices services;
    services.clock = m_clock;
    services.storage = m_storage;
    services.media = m_media.get();
    services.imageCompressor = m_imageCompressor.get();
    // Holds the notices object itself, not its host, which is set further down; the host is needed
    // when the callback runs, not here.
    services.onNothingToUndo = [notices = m_notices.get()] {
        notices->show({NoticeKind::plain, "No more actions to undo"});
    };
    services.onAsyncError = std::move(options.onAsyncError);
    services.dialogs = m_dialogs.get();
    services.waitingDialogs = m_waitingDialogs.get();
    services.notices = m_notices.get();
    services.filePanels = filePanels;
    services.urlLauncher = urlLauncher;
    services.setupDialogs = m_setupDialogs.get();
    // Creates the dialogs, stores them in the member that owns them and passes on the plain
    // pointer, all in one expression.
    services.presetDialogs = (m_presetDialogs = std::make_unique<QtPresetDialogs>()).get();
    services.fontDialogs = m_fontDialogs.get();
    services.slideDialogs = m_slideDialogs.get();
    services.shellDialogs = m_shellDialogs.get();
    services.documentDialogs = m_documentDialogs.get();
    services.rootNavigator = m_window.get();
    services.slideExportDialogs = m_slideExportDialogs.get();
    services.slideImages = m_slideImages.get();
    services.autoBackup = m_autoBackup.get();
    services.minimumDurations = durations;
    services.closeLogging = std::move(options.closeLogging);
    services.stopDiscovery = std::move(options.stopDiscovery);
    services.exportLogs = std::move(options.exportLogs);
    services.lumenoDiscovery = options.lumenoDiscovery;
    services.updateManager = options.updateManager;
    m_appStore = makeAppStore(std::move(services));
    // Done before either show method can run, so the store has the saved export settings by the
    // time a screen is mounted.
    m_appStore.store->dispatch(SetOrvantLastExportSettings{readLastExportSettings(*m_storage)});
    // The dialogs whose links open through the store live in the window, which goes before it.
    const auto openUrl = [store = m_appStore.store.get()](const QUrl &url) {
        store->dispatch(openExternalUrl(url));
    };
    m_slideExportDialogs->setOnOpenUrl(openUrl);
    m_shellDialogs->setOnOpenUrl(openUrl);
    m_documentDialogs->setOnOpenUrl(openUrl);

    // The dialogs were made before the window, so they get their host here. The pointers lead into
    // the window, which keeps ownership; the notices take a host of their own.
    m_dialogs->setHost(&m_window->dialogHost());
    m_setupDialogs->setHost(&m_window->dialogHost());
    m_presetDialogs->setHost(&m_window->dialogHost());
    m_fontDialogs->setHost(&m_window->dialogHost());
    m_slideDialogs->setHost(&m_window->dialogHost());
    m_shellDialogs->setHost(&m_window->dialogHost());
    m_documentDialogs->setHost(&m_window->dialogHost());
    m_slideExportDialogs->setHost(&m_window->dialogHost());
    m_waitingDialogs->setHost(&m_window->dialogHost());
    m_notices->setHost(&m_window->noticeHost());
    // Panels supplied by the caller are left as they are.
    if (m_ownFilePanels) {
        m_ownFilePanels->setParentWindow(m_window.get());
        // Reads the path when called, not now, so it follows the file that is current at that
        // moment.
        m_ownFilePanels->setShowFile([store = m_appStore.store.get()] {
            return store->state()->fileState->currentFilePath;
        });
        m_ownFilePanels->setProgramFolder(
            QString::fromStdString(m_storage->appPaths().keptRoot.string()));
    }
}

// The resets repeat the order the declarations already give, so moving a member in the header
// cannot put the store before the window. The other members follow in reverse order of
// declaration.
AppContext::~AppContext()
{
    // The window first (its screens hold subscriptions and the hosts), then the store with the
    // actions still waiting, then the services they used.
    m_window.reset();
    m_appStore.store.reset();
}

void AppContext::showHome()
{
    m_window->showHome(store());
    m_window->show();
}

void AppContext::showSplash(SplashStartup startup)
{
    m_window->showSplash(store(), std::move(startup));
    // The home screen maximises the window; until then it opens centred at the smallest size
    // the home screen allows, so the splash and the agreement are laid out for that room.
    QSize size(WindowManager::kMinimumWidth, WindowManager::kMinimumHeight);
    // boundedTo takes the smaller value per dimension. If the minimum were 1280x800 and the screen
    // had 1366x728 free from its top left corner, the window would be 1280x728, placed at x = 43
    // and y = 0.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        size = size.boundedTo(available.size());
        m_window->setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, available));
    } else {
        // With no screen to centre on, just the size is set and the position is left to the window
        // system.
        m_window->resize(size);
    }
    m_window->show();
}

} // namespace tavrel
