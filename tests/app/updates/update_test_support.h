#pragma once

#include "app/updates/update_manager.h"
#include "core/async/task.h"
#include "core/logging/log_fallback.h"
#include "support/task_outcome.h"
#include "support/wait_until.h"
#include "update_test_server.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace tavrel::testing {

namespace fs = std::filesystem;

// Starts the task and runs the event loop until it has ended.
template <class T> std::shared_ptr<TaskOutcome<T>> startRun(Task<T> task)
{
    auto outcome = std::make_shared<TaskOutcome<T>>();
    captureOutcome(std::move(task), outcome).start([](std::exception_ptr) {});
    return outcome;
}

template <class T> T runToEnd(Task<T> task)
{
    auto outcome = startRun(std::move(task));
    if (!waitUntil([&] { return outcome->done; }, std::chrono::seconds(30)))
        throw std::runtime_error("The task did not end");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

inline std::string sha256Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

inline std::string upperCase(std::string text)
{
    for (char &c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A package's bytes: large enough to arrive in several pieces.
inline constexpr std::int64_t kPackageBytes = 300 * 1024;
QByteArray packageBytes(const std::string &version);
// The manifest the server publishes for a package; its size is that of packageBytes.
std::string manifestJson(const std::string &version, const std::string &checksum,
                         const std::string &downloadPath,
                         std::int64_t downloadSize = kPackageBytes);

void writeFile(const fs::path &path, const QByteArray &bytes);
std::optional<QByteArray> readFile(const fs::path &path);
// The names of the files in the folder, sorted.
std::vector<std::string> fileNames(const fs::path &folder);

// The log file's text since the probe was made.
class LogProbe final
{
public:
    LogProbe();
    std::string text() const;

private:
    std::size_t m_start = 0;
};

// A scratch update folder, a launcher script that records its arguments, and the options of a
// manager on them.
class UpdateScratch final
{
public:
    UpdateScratch();
    fs::path updateDirectory() const;
    fs::path statusFile() const;
    fs::path launcherRecord() const;
    UpdateManagerOptions optionsFor(const std::string &serverAddress) const;
    // The arguments the launcher was started with, once it has run (waits up to 10 s).
    std::optional<std::vector<std::string>> launcherArguments() const;

private:
    QTemporaryDir m_folder;
};

// The address of a server that is not there: the port of one that was just stopped.
std::string closedServerAddress();

} // namespace tavrel::testing
