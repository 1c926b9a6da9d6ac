#include "services_test_support.h"

#include "core/logging/logging_manager.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace tavrel::testing {

namespace {

// Private folders for the log file and the storage, and the log the services write to.
class ServicesTestEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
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

[[maybe_unused]] ::testing::Environment *const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ServicesTestEnvironment);

} // namespace

std::string logText()
{
    QFile file(QString::fromStdString(LoggingManager::instance().logFile().string()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

} // namespace tavrel::testing
