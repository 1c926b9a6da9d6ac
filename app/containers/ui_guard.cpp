#include "app/containers/ui_guard.h"

#include "app/store/store.h"
#include "core/logging/logging_manager.h"

#include <QDebug>

#include <string>

namespace tavrel {

void logUiError(std::string_view where, std::exception_ptr error) noexcept
{
    try {
        const std::string text = describeException(error);
        const std::string message = "Unhandled error in " + std::string(where);
        if (LoggingManager::isInitialized()) {
            LoggingManager::instance().general().severe(message, text);
            return;
        }
        qCritical().noquote() << QString::fromStdString(message) << ":"
                              << QString::fromStdString(text);
    } catch (...) {
    }
}

} // namespace tavrel
