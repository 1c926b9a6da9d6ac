#pragma once

#include "core/logging/logging_manager.h"

#include <QTemporaryDir>

namespace tavrel::bench {

// A scratch folder for the benchmark's logs (and whatever else it writes), never the user's;
// logging starts in it on first use.
inline QTemporaryDir &scratchWithLogging()
{
    static QTemporaryDir dir;
    static const bool logging = [] {
        qputenv("XDG_STATE_HOME", dir.path().toUtf8() + "/state");
        if (!LoggingManager::isInitialized())
            LoggingManager::initialize();
        return true;
    }();
    (void)logging;
    return dir;
}

} // namespace tavrel::bench
