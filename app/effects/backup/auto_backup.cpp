/*
 * Remembers across runs whether there are unsaved changes, and backs up the open show on timers. A
 * change restarts the periodic timer and, from the second unbacked change on, arms a deadline
 * counted from the first. Both timers end in tick(), which defers while paused or while a backup
 * is writing, and otherwise calls writeBackup(). That gets a future from the installed writer;
 * backupFinished() reads its outcome and runs a tick that fell due meanwhile. The flag and the
 * timers do not drive each other here, so callers must keep both up to date.
 */
#include "app/effects/backup/auto_backup.h"

#include "core/async/background_work.h"
#include "core/async/clock.h"
#include "core/files/commit_whole.h"
#include "core/logging/log_fallback.h"

#include <QFile>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace tavrel {

namespace {

// The pattern in getUnsavedChangesStatus() spells out the same text, so the two have to change
// together.
constexpr const char *kStatusPrefix = "unsavedChanges=";

QString qPath(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

void logBackupFailure(const std::string &error)
{
    logWarning("The automatic backup could not be written; it is tried again at the next change",
               error);
}

} // namespace

// The watcher of the backup being written. It may be replaced from inside its own finished
// signal, so it goes with deleteLater, disconnected first.
struct AutoBackup::Watch
{
    QFutureWatcher<FileWriteResult> *watcher = new QFutureWatcher<FileWriteResult>;
    Watch() = default;
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;
    ~Watch()
    {
        if (!watcher)
            return;
        watcher->disconnect();
        watcher->deleteLater();
    }
};

AutoBackup::AutoBackup(Clock &clock, std::filesystem::path statusFile)
    : m_clock(clock), m_statusFile(std::move(statusFile))
{}

AutoBackup::~AutoBackup()
{
    // Never from inside the watcher's own signal, so it can go at once.
    if (m_watch)
        delete std::exchange(m_watch->watcher, nullptr);
}

bool AutoBackup::getUnsavedChangesStatus()
{
    if (m_cachedFlag)
        return *m_cachedFlag;
    std::optional<bool> read;
    QFile file(qPath(m_statusFile));
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("The backup status file " + m_statusFile.string() +
                                     " could not be read: " + file.errorString().toStdString());
        static const QRegularExpression pattern(QStringLiteral("(?<=unsavedChanges=)true|false"));
        const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(file.readAll()));
        if (match.hasMatch())
            read = match.captured(0) == QLatin1String("true");
    }
    if (read) {
        m_cachedFlag = read;
        return *read;
    }
    // Cached before writing: if the write throws, the next call returns true without touching the
    // file. A failed read above leaves the cache empty and is tried again.
    m_cachedFlag = true;
    writeStatusFile(true);
    return true;
}

void AutoBackup::setUnsavedChangesStatus(bool flag)
{
    // An empty cache equals neither true nor false, so a first call writes even when nothing was
    // read before.
    if (m_cachedFlag == flag)
        return;
    m_cachedFlag = flag;
    writeStatusFile(flag);
}

void AutoBackup::writeStatusFile(bool flag)
{
    // Written whole and renamed into place: a crash leaves the old text or the new, and two
    // changes in a row can never land in the other order.
    QSaveFile file(qPath(m_statusFile));
    const QByteArray text = QByteArray(kStatusPrefix) + (flag ? "true" : "false");
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !commitWhole(file))
        throw std::runtime_error("The backup status file " + m_statusFile.string() +
                                 " could not be written: " + file.errorString().toStdString());
}

void AutoBackup::startPeriodicBackups()
{
    m_timer = m_clock.startTimer(kBackupInterval, TimerMode::periodic, [this] { tick(); });
    const QDateTime now = m_clock.currentDateTime();
    if (!m_unbackedSince) {
        // The timer just started falls due 600 s after this first change.
        m_unbackedSince = now;
    } else if (!m_deadline) {
        // With a first change at 0 s and a second at 200 s, 400 s are left. Later changes keep
        // that deadline while the periodic timer moves on. After 700 s, possible when a tick was
        // held by a pause, the result is 0 and not -100 s.
        const auto waited = std::chrono::milliseconds(m_unbackedSince->msecsTo(now));
        const auto left = std::max(std::chrono::milliseconds(0),
                                   std::chrono::milliseconds(kBackupInterval) - waited);
        m_deadline = m_clock.startTimer(left, TimerMode::singleShot, [this] { tick(); });
    }
    if (m_retryOnChange)
        tick();
}

void AutoBackup::stopPeriodicBackups()
{
    m_timer.reset();
    m_deadline.reset();
    m_unbackedSince.reset();
    m_tickHeld = false;
    m_writeAgain = false;
}

std::optional<QFuture<FileWriteResult>> AutoBackup::writeOutstandingBackup()
{
    // Has to be worked out before the stop, which clears m_unbackedSince.
    const bool outstanding = m_unbackedSince || m_retryOnChange || isBackupWriting();
    stopPeriodicBackups();
    if (!outstanding || !m_writer || isPaused())
        return std::nullopt;
    m_retryOnChange = false;
    try {
        // This future gets no watcher, so backupFinished() never sees it and isBackupWriting()
        // does not count it; its outcome is the caller's to check.
        QFuture<FileWriteResult> write = m_writer();
        ++m_backupsStarted;
        return write;
    } catch (...) {
        logWarning("The backup before ending could not be written",
                   describeException(std::current_exception()));
        return std::nullopt;
    }
}

void AutoBackup::setBackupWriter(BackupWriter writer)
{
    m_writer = std::move(writer);
}

bool AutoBackup::isBackupWriting() const
{
    return m_watch && !m_watch->watcher->isFinished();
}

// However many ticks fall due while one is deferred, the flags keep a single one. A held tick
// released during a write passes through here again and becomes m_writeAgain.
void AutoBackup::tick()
{
    if (isPaused()) {
        m_tickHeld = true;
        return;
    }
    if (isBackupWriting()) {
        m_writeAgain = true;
        return;
    }
    writeBackup();
}

void AutoBackup::writeBackup()
{
    // Returns before anything is reset, so the changes still count as outstanding.
    if (!m_writer)
        return;
    // This backup holds every change so far: the deadline is met, and the next periodic one
    // falls due 600 s from now, not at the old tick, which would write the same show again.
    m_deadline.reset();
    m_unbackedSince.reset();
    m_retryOnChange = false;
    if (m_timer)
        m_timer = m_clock.startTimer(kBackupInterval, TimerMode::periodic, [this] { tick(); });
    QFuture<FileWriteResult> write;
    try {
        write = m_writer();
    } catch (...) {
        // m_unbackedSince is already empty, so this flag alone records that the changes are in no
        // backup.
        m_retryOnChange = true;
        logBackupFailure(describeException(std::current_exception()));
        return;
    }
    ++m_backupsStarted;
    m_watch = std::make_unique<Watch>();
    // Connected before setFuture(), so that the signal of a quickly finished write is not missed.
    QObject::connect(m_watch->watcher, &QFutureWatcherBase::finished, m_watch->watcher,
                     [this] { backupFinished(); });
    m_watch->watcher->setFuture(write);
}

void AutoBackup::backupFinished()
{
    std::string failure;
    try {
        const FileWriteResult result = waitForResult(m_watch->watcher->future());
        // An empty failure means success below, so a failed write without a message needs a text
        // of its own.
        if (!result.success)
            failure = result.message.empty() ? "The write did not succeed." : result.message;
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    if (!failure.empty()) {
        m_retryOnChange = true;
        logBackupFailure(failure);
    }
    // The watcher already counts as finished here, so tick() can start the next write. After a
    // stop there is no timer, and nothing follows.
    if (std::exchange(m_writeAgain, false) && m_timer)
        tick();
}

AutoBackup::Pause::Pause(AutoBackup *backup) : m_backup(backup)
{
    if (m_backup)
        ++m_backup->m_pauses;
}

AutoBackup::Pause::Pause(Pause &&other) noexcept : m_backup(std::exchange(other.m_backup, nullptr))
{}

AutoBackup::Pause &AutoBackup::Pause::operator=(Pause &&other) noexcept
{
    // When both sides hold a pause on the same backup, the count goes from 2 to 1 and no held tick
    // runs in between.
    if (this != &other) {
        if (m_backup)
            m_backup->resume();
        m_backup = std::exchange(other.m_backup, nullptr);
    }
    return *this;
}

AutoBackup::Pause::~Pause()
{
    if (m_backup)
        m_backup->resume();
}

// Pauses nest, and the last to end releases the held tick. Each Pause keeps a plain pointer, so
// the AutoBackup must outlive it.
void AutoBackup::resume()
{
    if (--m_pauses > 0)
        return;
    if (std::exchange(m_tickHeld, false) && m_timer)
        tick();
}

} // namespace tavrel
