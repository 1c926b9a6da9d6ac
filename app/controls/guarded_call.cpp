#include "app/controls/guarded_call.h"

#include "core/logging/logging_manager.h"

#include <QDebug>

#include <exception>
#include <string>

namespace tavrel::controls {

void callGuarded(std::string_view what, const std::function<void()> &callback)
{
    if (!callback)
        return;
    std::string error;
    try {
        callback();
        return;
    } catch (const std::exception &e) {
        error = e.what();
    } catch (...) {
        error = "unknown error";
    }
    const std::string message = "Unhandled error in " + std::string(what);
    if (LoggingManager::isInitialized()) {
        LoggingManager::instance().general().severe(message, error);
        return;
    }
    qCritical().noquote() << QString::fromStdString(message) << ":"
                          << QString::fromStdString(error);
}

} // namespace tavrel::controls
