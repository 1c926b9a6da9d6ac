/*
 * Sets or clears the unsaved-changes flag on the AutoBackup service and does nothing when that
 * service is absent. Both entry points go through setStatus, which turns a std::exception into a
 * logged warning and a false result; only the marking path acts on that result.
 */
#include "app/effects/backup/unsaved_status.h"

#include "app/effects/backup/auto_backup.h"
#include "app/services/notices.h"
#include "app/store/store.h"
#include "core/logging/log_fallback.h"

#include <stdexcept>

namespace tavrel {

namespace {

// False when the status file could not be written; the flag is cached all the same.
bool setStatus(AutoBackup &autoBackup, bool flag)
{
    try {
        autoBackup.setUnsavedChangesStatus(flag);
        return true;
    } catch (const std::exception &error) {
        logWarning("The unsaved-changes status could not be written", error.what());
        return false;
    }
}

} // namespace

void markUnsavedChanges(Store &store)
{
    AutoBackup *autoBackup = store.services().autoBackup;
    // A true result returns here too, so the notice below is reached only after a failed write.
    if (!autoBackup || setStatus(*autoBackup, true))
        return;
    if (Notices *notices = store.services().notices)
        notices->show(
            Notice{NoticeKind::error, kUnsavedStatusFailedMessage, std::chrono::seconds(8)});
}

void markNoUnsavedChanges(Store &store)
{
    if (AutoBackup *autoBackup = store.services().autoBackup)
        setStatus(*autoBackup, false);
}

} // namespace tavrel
