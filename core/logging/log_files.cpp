/*
 * Decides where the logs live, which file takes the next lines, what a record looks like and how
 * the files are packed for an export. The functions keep no state between calls: the number of the
 * current log file is worked out again from the names in the folder each time. Failures to find,
 * list, create or measure something are thrown as std::runtime_error, while compressLogs turns its
 * exceptions into a result, so that a worker can hand them back.
 */
#include "core/logging/log_files.h"

#include "core/zip/zip_writer.h"

#include <QStandardPaths>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace tavrel {

namespace fs = std::filesystem;

namespace {

// The number made of every digit of the name, 0 without any; nullopt when it does not fit.
std::optional<std::uint64_t> digitsOf(const std::string &name)
{
    // Digits are joined wherever they stand in the name: "runlog12.log" gives 12, and
    // "run2log3.log" gives 23.
    std::string digits;
    for (char c : name) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    if (digits.empty())
        return 0;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // More digits than 64 bits can hold make from_chars report an error, which must stay distinct
    // from the 0 of a name without digits.
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

fs::path runlogPath(const fs::path &dir, std::uint64_t number)
{
    return dir / ("runlog" + std::to_string(number) + ".log");
}

void createIfMissing(const fs::path &file)
{
    std::error_code ec;
    // symlink_status does not follow links, so even a link whose target is gone counts as existing
    // and nothing is created through it.
    if (fs::exists(fs::symlink_status(file, ec)))
        return;
    // Append mode creates the file but does not truncate one that appeared since the check.
    std::ofstream out(file, std::ios::app | std::ios::binary);
    if (!out)
        throw std::runtime_error("Could not create the log file " + file.string() + ": " +
                                 std::generic_category().message(errno));
}

} // namespace

std::string_view logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::All:
        return "ALL";
    case LogLevel::Finest:
        return "FINEST";
    case LogLevel::Finer:
        return "FINER";
    case LogLevel::Fine:
        return "FINE";
    case LogLevel::Config:
        return "CONFIG";
    case LogLevel::Info:
        return "INFO";
    case LogLevel::Warning:
        return "WARNING";
    case LogLevel::Severe:
        return "SEVERE";
    case LogLevel::Shout:
        return "SHOUT";
    case LogLevel::Off:
        return "OFF";
    }
    // Reached only by a value that is no enumerator; without a default case, compilers can warn
    // about a level missing from the switch.
    return "UNKNOWN";
}

fs::path logsDirectory()
{
    fs::path stateHome;
    // A relative XDG path is invalid and must be ignored.
    if (const char *xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        stateHome = xdg;
    else if (const char *home = std::getenv("HOME"); home && *home)
        stateHome = fs::path(home) / ".local" / "state";
    else
        throw std::runtime_error("Could not find the log directory: HOME is not set");
    return stateHome / kApplicationFolderName / "runtime_logs";
}

fs::path getApplicationSupportDirectoryShim()
{
    return fs::path(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
}

fs::path chooseLogFile(const fs::path &logsDir)
{
    std::uint64_t highest = 0;
    std::error_code ec;
    fs::directory_iterator it(logsDir, ec);
    if (ec)
        throw std::runtime_error("Could not list the log directory " + logsDir.string() + ": " +
                                 ec.message());
    for (const fs::directory_entry &entry : it) {
        const fs::path &path = entry.path();
        if (path.extension() != ".log" || !entry.is_regular_file(ec) || entry.is_symlink(ec))
            continue;
        // A number too large to count on (and to add one to) is no log file of ours.
        std::optional<std::uint64_t> number = digitsOf(path.filename().string());
        // The largest 64-bit value is left out because highest + 1 below would wrap round to 0.
        if (number && *number < std::numeric_limits<std::uint64_t>::max() && *number > highest)
            highest = *number;
    }

    fs::path file = runlogPath(logsDir, highest);
    // The highest number may come from another name: "app7.log" gives 7 while "runlog7.log" does
    // not exist yet, and the size check needs a file.
    createIfMissing(file);
    std::uintmax_t size = fs::file_size(file, ec);
    if (ec)
        throw std::runtime_error("Could not read the size of the log file " + file.string() + ": " +
                                 ec.message());
    // With 3 as the highest number, a "runlog3.log" of 999,999 bytes is used again, while one of
    // 1,000,000 bytes leads to "runlog4.log".
    if (size < kLogFileSwitchBytes)
        return file;
    file = runlogPath(logsDir, highest + 1);
    createIfMissing(file);
    return file;
}

std::string formatLogRecord(LogLevel level, std::string_view loggerName, std::string_view message,
                            std::optional<std::string_view> error,
                            std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    // floor rounds down for times before 1970 too, so micros stays within 0 to 999,999.
    const auto seconds = floor<std::chrono::seconds>(time);
    const auto micros = duration_cast<microseconds>(time - seconds).count();
    const std::time_t tt = system_clock::to_time_t(seconds);
    std::tm tm{};
    localtime_r(&tt, &tm);

    char stamp[48];
    int length = std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d",
                               tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                               tm.tm_sec, int(micros / 1000));
    // 123,456 microseconds print as ".123" followed by "456"; exactly 123,000 stop at ".123". The
    // second call starts at length, writing over the terminator of the first.
    if (micros % 1000 != 0)
        std::snprintf(stamp + length, sizeof stamp - std::size_t(length), "%03d",
                      int(micros % 1000));

    std::string line;
    // 48 bytes cover the brackets, the level name and the stamp, at most 44 together for a
    // four-digit year. The 4 are the line break before the error and the three characters after
    // it.
    line.reserve(message.size() + loggerName.size() + 48 + (error ? error->size() + 4 : 0));
    line += "\n[";
    line += logLevelName(level);
    line += "] ";
    line += stamp;
    line += " -- [";
    line += loggerName;
    line += "] ";
    line += message;
    if (error) {
        line += '\n';
        line += *error;
        line += "\n \n";
    }
    return line;
}

CompressLogsResult compressLogs(const CompressLogsParameters &parameters)
{
    try {
        ZipWriter writer(parameters.targetPath);
        for (const fs::path &file : parameters.filePaths)
            writer.addFile(file.filename().string(), file, ZipCompression::deflated());
        // Reached only when every file was added; an exception from addFile skips the commit and
        // becomes the failure message.
        writer.commit();
        return {true, ""};
    } catch (const std::exception &error) {
        return {false, error.what()};
    }
}

} // namespace tavrel
