#include "app/effects/middleware/autobackup_middleware.h"

#include "app/effects/backup/auto_backup.h"
#include "app/effects/backup/unsaved_status.h"
#include "app/effects/file/show_file_writing.h"
#include "app/store/app_state.h"
#include "core/async/clock.h"
#include "core/logging/logging_manager.h"
#include "core/storage/storage.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

namespace tavrel {

namespace {

// The store's show as it is now, with the manifest's modified time set to now, into the backup
// file. The store is not changed.
QFuture<FileWriteResult> writeBackup(Store &store)
{
    Storage *storage = store.services().storage;
    if (!storage)
        throw std::logic_error("The automatic backup has no storage service to write through.");
    const AppStatePtr state = store.state();
    ManifestModel manifest = state->fileState->manifest;
    manifest.modified = manifestTimestamp(store.clock().currentDateTime());
    return storage->writeCurrentShowToArchive(
        showWriteArguments(*state, std::move(manifest), storage->getBackupFile(), *storage));
}

// The writer installed in AutoBackup belongs to the store whose middleware installed it: when
// that store goes, the writer goes with it.
struct WriterBinding
{
    AutoBackup *autoBackup = nullptr;
    ~WriterBinding()
    {
        if (autoBackup) {
            autoBackup->stopPeriodicBackups();
            autoBackup->setBackupWriter({});
        }
    }
};

} // namespace

Middleware autobackupMiddleware()
{
    auto binding = std::make_shared<WriterBinding>();
    return [binding](Store &store, const Action &action, const Next &next) {
        AutoBackup *autoBackup = store.services().autoBackup;
        if (!autoBackup) {
            next(action);
            return;
        }
        if (!autoBackup->hasBackupWriter()) {
            binding->autoBackup = autoBackup;
            autoBackup->setBackupWriter([&store] { return writeBackup(store); });
        }
        const SlidesStatePtr slides = store.state()->slidesState;
        const ShowStatePtr show = store.state()->showState;
        next(action);
        if (store.state()->slidesState == slides && store.state()->showState == show)
            return;
        // A show being opened or started sets the flag itself once the store holds it.
        if (!autoBackup->isPaused())
            markUnsavedChanges(store);
        autoBackup->startPeriodicBackups();
    };
}

} // namespace tavrel
