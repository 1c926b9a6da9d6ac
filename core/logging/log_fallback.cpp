/*
 * Sends a message and its error to the "GENERAL" logger once the logging manager exists, and to
 * Qt's message log before that.
 */
#include "core/logging/log_fallback.h"

#include "core/logging/logging_manager.h"

#include <QDebug>

namespace tavrel {

std::string describeException(std::exception_ptr error)
{
    if (!error)
        return "no error";
    try {
        // An exception_ptr cannot be looked into directly, so it is thrown again here and sorted
        // by the handlers. The text is copied into the returned string while the exception is
        // still alive.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

namespace {

void logLine(LogLevel level, std::string_view message, std::string_view error) noexcept
{
    try {
        // instance() throws before initialize() has succeeded, so it is only called behind this
        // check.
        if (LoggingManager::isInitialized()) {
            const Logger &general = LoggingManager::instance().general();
            if (level == LogLevel::Severe)
                general.severe(message, error);
            else
                general.warning(message, error);
            return;
        }
        const QString line = QString::fromUtf8(message.data(), qsizetype(message.size())) +
                             QStringLiteral(": ") +
                             QString::fromUtf8(error.data(), qsizetype(error.size()));
        if (level == LogLevel::Severe)
            qCritical().noquote() << line;
        else
            qWarning().noquote() << line;
    } catch (...) {
        // Logging itself failed; nothing is left to tell.
    }
}

} // namespace

void logSevere(std::string_view message, std::exception_ptr error) noexcept
{
    // describeException builds a string and may run out of memory before logLine's own try is
    // entered; an exception leaving a noexcept function would end the program.
    try {
        logLine(LogLevel::Severe, message, describeException(error));
    } catch (...) {
    }
}

void logWarning(std::string_view message, std::string_view error) noexcept
{
    logLine(LogLevel::Warning, message, error);
}

} // namespace tavrel
