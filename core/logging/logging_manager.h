#pragma once

#include "core/logging/logger.h"

#include <QFuture>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

class QFile;
class QObject;

namespace tavrel {

// The diagnostics of the whole program: five named loggers and one log file, "runlog<N>.log" in
// the per-user log directory, kept open for appending. Lines logged while the file is closed
// (during an export, after close()) wait in a queue and are written when it reopens.
class LoggingManager final
{
public:
    using SystemClock = std::function<std::chrono::system_clock::time_point()>;

    // Creates the single instance in logsDirectory() (the folder is created with its parents)
    // and prints the log file's path on standard output. Throws std::runtime_error with the file
    // system's error when the folder or the file cannot be created; the service then stays
    // uninitialised. A second call keeps the instance that exists.
    static void initialize();
    // Throws std::logic_error naming the missing initialize call before initialize succeeded.
    static LoggingManager &instance();
    static bool isInitialized();

    // A manager of its own on the given folder; initialize() builds the single instance with
    // this. The clock stamps the records (tests fix it).
    explicit LoggingManager(std::filesystem::path logsDir, SystemClock clock = {});
    ~LoggingManager();
    LoggingManager(const LoggingManager &) = delete;
    LoggingManager &operator=(const LoggingManager &) = delete;

    const Logger &general() const { return m_general; }
    const Logger &server() const { return m_server; }
    const Logger &storage() const { return m_storage; }
    const Logger &autoUpdate() const { return m_autoUpdate; }
    const Logger &editor() const { return m_editor; }

    const std::filesystem::path &logsDir() const;
    // The current log file (the one reopened after an export may differ).
    std::filesystem::path logFile() const;
    bool isOpen() const;

    // Flushes and closes the log file; later lines are queued.
    void close();

    // Packs every plain file of the log directory into the zip archive targetFile (replacing
    // it) on a background worker, with the log file closed meanwhile, then chooses the log file
    // again and reopens it, also when packing failed. The future gives targetFile, or holds
    // LogExportError. Its continuation runs on the thread that created this manager, whose
    // event loop must run: wait on the future asynchronously, never block that thread on it.
    QFuture<std::filesystem::path> exportLogs(const std::filesystem::path &targetFile);

private:
    friend class Logger;
    // The record handler of the five loggers.
    void handleRecord(LogLevel level, std::string_view loggerName, std::string_view message,
                      std::optional<std::string_view> error);
    void writeLine(std::string line);
    void openLogFile();
    void writeQueue();

    std::filesystem::path m_logsDir;
    std::filesystem::path m_logFile;
    std::unique_ptr<QFile> m_logFileSink; // null while closed
    Logger m_general;
    Logger m_server;
    Logger m_storage;
    Logger m_autoUpdate;
    Logger m_editor;
    std::deque<std::string> m_messageQueue;
    SystemClock m_clock;
    std::unique_ptr<QObject> m_context; // runs export continuations on the owner's thread
    mutable std::recursive_mutex m_mutex;
};

// An export whose archive could not be written; the text says why.
class LogExportError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace tavrel
