/*
 * Writes a caught exception to the general log, or to Qt's critical output while the logging
 * manager is not initialized.
 */
#include "app/services/services_log.h"

#include "core/logging/logging_manager.h"

#include <QtGlobal>

#include <string>

namespace tavrel {

void logSevereError(std::string_view message, std::exception_ptr error) noexcept
{
    try {
        std::string text = "unknown error";
        try {
            // Rethrowing gives access to what(); a null pointer or a type not derived from
            // std::exception keeps the text "unknown error".
            if (error)
                std::rethrow_exception(error);
        } catch (const std::exception &caught) {
            text = caught.what();
        } catch (...) {
        }
        if (LoggingManager::isInitialized())
            LoggingManager::instance().general().severe(message, text);
        else
            qCritical("%.*s: %s", int(message.size()), message.data(), text.c_str());
    } catch (...) {
        // Logging itself failed; nothing is left to tell.
    }
}

} // namespace tavrel
