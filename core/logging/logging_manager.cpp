/*
 * Brings the records of the five loggers into one log file and holds them in a queue while that
 * file is closed. A logger calls handleRecord, which filters and formats the record and passes it
 * to writeLine; openLogFile later sends the queued lines the same way. An export closes the file,
 * packs the folder on a background worker and reopens the log in a continuation. m_mutex guards
 * the sink, the queue and the current path, and writeQueue and writeLine rely on their caller
 * holding it.
 */
#include "core/logging/logging_manager.h"

#include "core/async/background_work.h"
#include "core/logging/log_files.h"

#include <QFile>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <system_error>

namespace tavrel {

namespace fs = std::filesystem;

namespace {

std::mutex s_initMutex;
std::unique_ptr<LoggingManager> s_instance;
// Lets instance() and isInitialized() look up the manager without taking s_initMutex; s_instance
// owns it.
std::atomic<LoggingManager *> s_instancePtr{nullptr};

// The plain files directly in the folder (no folders, no links), by name.
std::vector<fs::path> plainFilesIn(const fs::path &dir)
{
    std::vector<fs::path> files;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec)
        throw LogExportError("Could not list the log directory " + dir.string() + ": " +
                             ec.message());
    for (const fs::directory_entry &entry : it) {
        // Links are tested first because is_regular_file follows them and would accept a link to a
        // plain file.
        if (entry.is_symlink(ec) || !entry.is_regular_file(ec))
            continue;
        files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting gives the archive the same order each time.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

void Logger::log(LogLevel level, std::string_view message,
                 std::optional<std::string_view> error) const
{
    m_manager.handleRecord(level, m_name, message, error);
}

void LoggingManager::initialize()
{
    std::lock_guard lock(s_initMutex);
    if (s_instance)
        return;
    fs::path dir = logsDirectory();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        throw std::runtime_error("Could not create the log directory " + dir.string() + ": " +
                                 ec.message());
    auto manager = std::make_unique<LoggingManager>(dir);
    std::cout << manager->logFile().string() << std::endl;
    // Published only after the constructor has opened the log file, so no thread sees a half-built
    // manager. An exception earlier leaves both pointers null, and a later call can try again.
    s_instancePtr.store(manager.get());
    s_instance = std::move(manager);
}

LoggingManager &LoggingManager::instance()
{
    LoggingManager *manager = s_instancePtr.load();
    if (!manager)
        throw std::logic_error(
            "LoggingManager has not been initialized Yet. Ensure you are calling "
            "LoggingManager.initalize() prior to making any other calls");
    return *manager;
}

bool LoggingManager::isInitialized()
{
    return s_instancePtr.load() != nullptr;
}

// The loggers only store the reference to this manager, which is not fully built yet at that
// point. The file is opened in the body, once the mutex and the queue exist. An empty clock is
// replaced by the system clock.
LoggingManager::LoggingManager(fs::path logsDir, SystemClock clock)
    : m_logsDir(std::move(logsDir)), m_general(*this, "GENERAL"), m_server(*this, "SERVER"),
      m_storage(*this, "STORAGE"), m_autoUpdate(*this, "AUTO_UPDATE"),
      m_editor(*this, "SLIDE_EDITOR"),
      m_clock(clock ? std::move(clock) : SystemClock(&std::chrono::system_clock::now)),
      m_context(std::make_unique<QObject>())
{
    openLogFile();
}

LoggingManager::~LoggingManager()
{
    close();
}

const fs::path &LoggingManager::logsDir() const
{
    return m_logsDir;
}

fs::path LoggingManager::logFile() const
{
    // Returned by value, since a reopening may change the path as soon as the lock is released.
    std::lock_guard lock(m_mutex);
    return m_logFile;
}

bool LoggingManager::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_logFileSink != nullptr;
}

void LoggingManager::close()
{
    std::lock_guard lock(m_mutex);
    if (!m_logFileSink)
        return;
    m_logFileSink->flush();
    m_logFileSink->close();
    m_logFileSink.reset();
}

void LoggingManager::openLogFile()
{
    std::lock_guard lock(m_mutex);
    if (m_logFileSink)
        return;
    // Chosen anew at each opening: if "runlog3.log" has reached the size limit by the end of an
    // export, logging goes on in "runlog4.log".
    fs::path file = chooseLogFile(m_logsDir);
    auto sink = std::make_unique<QFile>(QString::fromStdString(file.string()));
    if (!sink->open(QIODevice::WriteOnly | QIODevice::Append))
        throw std::runtime_error("Could not open the log file " + file.string() + ": " +
                                 sink->errorString().toStdString());
    // Path and sink change only after the file has opened, so a failure leaves the log closed and
    // the queue untouched.
    m_logFile = std::move(file);
    m_logFileSink = std::move(sink);
    // Still under the lock, so the waiting lines are written before any new one.
    writeQueue();
}

void LoggingManager::writeQueue()
{
    if (m_messageQueue.empty() || !m_logFileSink)
        return;
    std::deque<std::string> lines;
    // Emptied by the swap before writing, as writeLine itself appends to m_messageQueue when there
    // is no sink.
    lines.swap(m_messageQueue);
    for (std::string &line : lines)
        writeLine(std::move(line));
}

void LoggingManager::writeLine(std::string line)
{
    if (!m_logFileSink) {
        m_messageQueue.push_back(std::move(line));
        return;
    }
    // Flushed per line so that the lines before a crash reach the file. A failing disk must
    // not make the callers fail: what cannot be written is lost.
    m_logFileSink->write(line.data(), qint64(line.size()));
    m_logFileSink->flush();
}

void LoggingManager::handleRecord(LogLevel level, std::string_view loggerName,
                                  std::string_view message, std::optional<std::string_view> error)
{
    // An exact match, not a threshold: Shout is dropped although its value is above Severe.
    if (level != LogLevel::Severe && level != LogLevel::Warning && level != LogLevel::Info)
        return;
    std::lock_guard lock(m_mutex);
    // The clock is read under the lock, so records are stamped in the order in which they are
    // written.
    writeLine(formatLogRecord(level, loggerName, message, error, m_clock()));
}

QFuture<fs::path> LoggingManager::exportLogs(const fs::path &targetFile)
{
    CompressLogsParameters parameters{targetFile, {}};
    std::string listError;
    // A listing error is carried along rather than thrown here, so that it too ends in the
    // continuation that reopens the log.
    try {
        parameters.filePaths = plainFilesIn(m_logsDir);
    } catch (const std::exception &error) {
        listError = error.what();
    }
    close();

    // The lambda holds copies because the worker may still run after exportLogs has returned.
    QFuture<CompressLogsResult> packed = runInBackground([parameters, listError] {
        if (!listError.empty())
            return CompressLogsResult{false, listError};
        return compressLogs(parameters);
    });
    return packed.then(m_context.get(), [this, targetFile](CompressLogsResult result) {
        // Reopened whatever became of the archive, so logging goes on.
        std::string reopenError;
        try {
            openLogFile();
        } catch (const std::exception &error) {
            reopenError = error.what();
        }
        // When both packing and reopening fail, the packing error is the one reported.
        if (!result.success)
            throw LogExportError("The log files could not be exported: " + result.message);
        if (!reopenError.empty())
            throw LogExportError(reopenError);
        return targetFile;
    });
}

} // namespace tavrel
