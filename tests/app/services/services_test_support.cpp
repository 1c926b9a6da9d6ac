/*
 * Registers the scratch user folders for the whole test program and reads back its log file.
 */
#include "services_test_support.h"

#include "support/scratch_user_folders.h"

#include "core/logging/logging_manager.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace tavrel::testing {

namespace {

// Registered during static initialisation, so it is in place before the tests run; GoogleTest owns
// and deletes the object.
[[maybe_unused]] ::testing::Environment *const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ScratchUserFolders);

} // namespace

std::string logText()
{
    QFile file(QString::fromStdString(LoggingManager::instance().logFile().string()));
    // A log that cannot be opened reads as empty text.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

} // namespace tavrel::testing
