#pragma once

#include "core/storage/showfile_writing.h"

#include <QDateTime>
#include <QFuture>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace tavrel {

class Clock;
class Timer;

// The unsaved-changes flag, kept in a small status file that outlives the process (so the next
// start can offer the backup after a crash), and the periodic backup of the open show while it
// has unsaved changes. One per program, owned beside the store's services; UI thread only.
//
// The status file's whole text is "unsavedChanges=" followed by "true" or "false". It is written
// at once and atomically, so the last value set is the one on disk.
class AutoBackup final
{
public:
    // Writes the open show into the backup file; installed once by the store's middleware. Its
    // future is the storage's write, queued behind any save or open in progress.
    using BackupWriter = std::function<QFuture<FileWriteResult>()>;

    static constexpr std::chrono::seconds kBackupInterval{600};

    AutoBackup(Clock &clock, std::filesystem::path statusFile);
    ~AutoBackup();
    AutoBackup(const AutoBackup &) = delete;
    AutoBackup &operator=(const AutoBackup &) = delete;

    const std::filesystem::path &statusFile() const { return m_statusFile; }

    // The cached flag, read from the status file the first time. A missing file, or one whose
    // text holds no match, counts as true and is rewritten to say so. Throws when the file
    // cannot be read or written.
    bool getUnsavedChangesStatus();
    // Caches the flag at once and writes it when it differs from the cached one. Throws
    // std::runtime_error when the file cannot be written (the cache holds the new flag all the
    // same).
    void setUnsavedChangesStatus(bool flag);

    // (Re)starts the timer: a backup every 600 s from now. Called at every change, so that
    // someone who keeps working is backed up all the same, a backup also falls due at the
    // latest 600 s after the first change that no backup holds yet. Every backup written starts
    // the 600 s anew, so one due time gives one write. A backup that failed is written again at
    // once, not only at the next tick.
    void startPeriodicBackups();
    void stopPeriodicBackups();
    bool isPeriodicBackupRunning() const { return m_timer != nullptr; }

    // For a program about to end: writes a backup at once when changes made since the last
    // backup are in none yet (also when that one failed or is still writing), and stops the
    // timer. nullopt when nothing is to be written, or while a show is being opened (the show's
    // files and the store's show disagree then); the future is the storage's write.
    std::optional<QFuture<FileWriteResult>> writeOutstandingBackup();

    bool hasBackupWriter() const { return bool(m_writer); }
    void setBackupWriter(BackupWriter writer);

    // While a show is being opened, the active show's files and the store's show disagree: a
    // backup then would write a mixture. A tick while paused is held until the last pause ends,
    // and then written unless the timer was stopped meanwhile.
    class Pause final
    {
    public:
        Pause() = default;
        explicit Pause(AutoBackup *backup);
        Pause(Pause &&other) noexcept;
        Pause &operator=(Pause &&other) noexcept;
        ~Pause();
        Pause(const Pause &) = delete;
        Pause &operator=(const Pause &) = delete;

    private:
        AutoBackup *m_backup = nullptr;
    };
    // Null when backup is null.
    static Pause pause(AutoBackup *backup) { return Pause(backup); }
    bool isPaused() const { return m_pauses > 0; }

    // Backups written so far (started), and whether one is still writing; for diagnostics and
    // tests.
    int backupsStarted() const { return m_backupsStarted; }
    bool isBackupWriting() const;

private:
    void tick();
    void writeBackup();
    void backupFinished();
    void resume();
    void writeStatusFile(bool flag);

    Clock &m_clock;
    std::filesystem::path m_statusFile;
    std::optional<bool> m_cachedFlag;
    std::unique_ptr<Timer> m_timer;
    // The first change that no backup holds yet, and from the second such change on, the timer
    // that falls due 600 s after it (until then the periodic timer falls due at that time).
    std::optional<QDateTime> m_unbackedSince;
    std::unique_ptr<Timer> m_deadline;
    BackupWriter m_writer;
    int m_pauses = 0;
    // A tick fell due while paused.
    bool m_tickHeld = false;
    // A tick fell due while the previous backup was still writing.
    bool m_writeAgain = false;
    // The last backup failed: the next change writes one at once.
    bool m_retryOnChange = false;
    int m_backupsStarted = 0;
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace tavrel
