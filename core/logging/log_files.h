#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/logging/logger.h"

namespace tavrel {

// The application's folder inside the per-user log location.
inline constexpr const char *kApplicationFolderName = "Tavrel Orvant";
inline constexpr std::uintmax_t kLogFileSwitchBytes = 1'000'000;

// $XDG_STATE_HOME (~/.local/state when unset or not absolute) / "Tavrel Orvant" /
// "runtime_logs". Not created here.
std::filesystem::path logsDirectory();

// The per-user application-support directory: QStandardPaths' AppDataLocation.
std::filesystem::path getApplicationSupportDirectoryShim();

// Picks the log file of logsDir: the highest number n among the digits of the names of its
// plain "*.log" files (0 without any); "runlog<n>.log" when it is below kLogFileSwitchBytes
// (created empty if missing), else a new "runlog<n+1>.log". Throws std::runtime_error when the
// file cannot be created.
std::filesystem::path chooseLogFile(const std::filesystem::path &logsDir);

// One formatted record: "\n[LEVEL] yyyy-MM-dd hh:mm:ss.mmm[uuu] -- [LOGGER] message", and with
// an error "\n<error>\n \n". Local time; microseconds only when not zero.
std::string formatLogRecord(LogLevel level, std::string_view loggerName, std::string_view message,
                            std::optional<std::string_view> error,
                            std::chrono::system_clock::time_point time);

// The one argument of the log compression worker.
struct CompressLogsParameters
{
    std::filesystem::path targetPath;
    std::vector<std::filesystem::path> filePaths;
};

struct CompressLogsResult
{
    bool success = false;
    std::string message; // why it failed; "" on success
};

// The worker: writes targetPath as a zip archive holding each file, deflated, under its base
// name in list order. Never throws; the old targetPath stays intact on failure.
CompressLogsResult compressLogs(const CompressLogsParameters &parameters);

} // namespace tavrel
