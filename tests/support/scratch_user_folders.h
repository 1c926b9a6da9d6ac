#pragma once

#include "core/logging/logging_manager.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace tavrel::testing {

// Points the per-user folders (temporary, home, cache, state, data) of the whole test program into
// one scratch folder and starts the log service there, so no test reads or writes the real
// user's files. Register it once per test program:
//   ::testing::AddGlobalTestEnvironment(new ScratchUserFolders);
class ScratchUserFolders final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (LoggingManager::isInitialized())
            return;
        m_scratch = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_scratch->isValid());
        const QByteArray root = m_scratch->path().toUtf8();
        for (const char *name : {"tmp", "home", "cache", "state", "data"})
            std::filesystem::create_directories(std::filesystem::path(root.toStdString()) / name);
        qputenv("TMPDIR", root + "/tmp");
        qputenv("HOME", root + "/home");
        qputenv("XDG_CACHE_HOME", root + "/cache");
        qputenv("XDG_STATE_HOME", root + "/state");
        qputenv("XDG_DATA_HOME", root + "/data");
        LoggingManager::initialize();
    }

private:
    std::unique_ptr<QTemporaryDir> m_scratch;
};

} // namespace tavrel::testing
