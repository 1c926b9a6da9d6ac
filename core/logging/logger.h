#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

// Levels with their conventional values; only SEVERE, WARNING and INFO reach the log file.
enum class LogLevel {
    All = 0,
    Finest = 300,
    Finer = 400,
    Fine = 500,
    Config = 700,
    Info = 800,
    Warning = 900,
    Severe = 1000,
    Shout = 1200,
    Off = 2000,
};

// "SEVERE", "WARNING", "INFO", ... as written in the log.
std::string_view logLevelName(LogLevel level);

class LoggingManager;

// One named logger of LoggingManager. Every record goes to the manager, which writes or drops
// it; safe to call from any thread.
class Logger final
{
public:
    const std::string &name() const { return m_name; }

    // A record with an error writes the error's text on its own line after the message (an
    // empty text still counts as an error).
    void log(LogLevel level, std::string_view message,
             std::optional<std::string_view> error = std::nullopt) const;

    void info(std::string_view message) const { log(LogLevel::Info, message); }
    void info(std::string_view message, std::string_view error) const
    {
        log(LogLevel::Info, message, error);
    }
    void info(std::string_view message, const std::exception &error) const
    {
        log(LogLevel::Info, message, std::string_view(error.what()));
    }

    void warning(std::string_view message) const { log(LogLevel::Warning, message); }
    void warning(std::string_view message, std::string_view error) const
    {
        log(LogLevel::Warning, message, error);
    }
    void warning(std::string_view message, const std::exception &error) const
    {
        log(LogLevel::Warning, message, std::string_view(error.what()));
    }

    void severe(std::string_view message) const { log(LogLevel::Severe, message); }
    void severe(std::string_view message, std::string_view error) const
    {
        log(LogLevel::Severe, message, error);
    }
    void severe(std::string_view message, const std::exception &error) const
    {
        log(LogLevel::Severe, message, std::string_view(error.what()));
    }

    Logger(const Logger &) = delete;
    Logger &operator=(const Logger &) = delete;

private:
    friend class LoggingManager;
    Logger(LoggingManager &manager, std::string name) : m_manager(manager), m_name(std::move(name))
    {}

    LoggingManager &m_manager;
    std::string m_name;
};

} // namespace tavrel
