/*
 * Ends the program on a signal, after giving the outstanding backup a limited time. The end of the
 * write and a single-shot timer race over one shared EndingWait: the first to run marks it ended,
 * drops both callbacks and calls its own exit function, quit for the write and abandon for the
 * timer.
 */
#include "app/signal_exit.h"

#include "app/effects/backup/auto_backup.h"
#include "core/async/clock.h"
#include "core/logging/logging_manager.h"

#include <QFutureWatcher>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tavrel {

namespace {

// The wait for the last backup; whichever of its end and the bound comes first ends the
// program, once. Its two callbacks keep it alive until then.
struct EndingWait
{
    SignalExit exit;
    int exitCode = 0;
    QFutureWatcher<FileWriteResult> *watcher = nullptr;
    std::unique_ptr<Timer> bound;
    bool ended = false;
};

// Drops both callbacks (and so the wait); safe from inside either of them.
void dropCallbacks(EndingWait &wait)
{
    wait.watcher->disconnect();
    // The watcher may be in the middle of emitting finished, so its deletion is left to the event
    // loop.
    wait.watcher->deleteLater();
    wait.bound.reset();
}

} // namespace

void endAfterBackup(AutoBackup &autoBackup, Clock &clock, int signal,
                    std::chrono::milliseconds bound, SignalExit exit)
{
    const Logger &log = LoggingManager::instance().general();
    // The shell convention for an end by signal: SIGTERM, number 15, gives 143.
    const int exitCode = 128 + signal;
    const std::string ending = "Ending on signal " + std::to_string(signal);
    std::optional<QFuture<FileWriteResult>> writing = autoBackup.writeOutstandingBackup();
    if (!writing) {
        log.info(ending + "; no unsaved changes to back up");
        if (exit.quit)
            exit.quit(exitCode);
        return;
    }
    log.info(ending + " after a backup of the unsaved changes");

    auto wait = std::make_shared<EndingWait>();
    wait->exit = std::move(exit);
    wait->exitCode = exitCode;
    wait->watcher = new QFutureWatcher<FileWriteResult>;
    QObject::connect(wait->watcher, &QFutureWatcherBase::finished, wait->watcher, [wait] {
        if (std::exchange(wait->ended, true))
            return;
        // Stays false when result() throws, so a failed write and an exception both lead to the
        // warning; the program quits either way.
        bool written = false;
        try {
            written = wait->watcher->future().result().success;
        } catch (...) {
        }
        if (!written)
            LoggingManager::instance().general().warning(
                "The backup before ending could not be written");
        const SignalExit exits = wait->exit;
        dropCallbacks(*wait);
        if (exits.quit)
            exits.quit(wait->exitCode);
    });
    wait->bound = clock.startTimer(bound, TimerMode::singleShot, [wait] {
        if (std::exchange(wait->ended, true))
            return;
        LoggingManager::instance().general().warning(
            "The backup before ending took too long; ending without it");
        // Copied out first: dropping the callbacks resets the timer whose callback is running,
        // which may free this lambda and the wait with it.
        const SignalExit exits = wait->exit;
        const int code = wait->exitCode;
        dropCallbacks(*wait);
        if (exits.abandon)
            exits.abandon(code);
    });
    // Set last, when the finished handler is connected and the timer exists, so that the end of a
    // write already done is not missed.
    wait->watcher->setFuture(*writing);
}

} // namespace tavrel
