/*
 * Checks logging from the text of one record up to the process-wide manager. The free functions
 * come first: the record layout, the choice of a log file by number and size, and the folder taken
 * from the environment. The manager tests then send records through named loggers into a temporary
 * folder and read the file back as text, with a fixed clock and the UTC zone making that text
 * exact. The export tests rely on an order: exportLogs closes the file, records logged meanwhile
 * are held back, and the file is open again once the future has finished.
 */
#include "core/logging/log_files.h"
#include "core/logging/logging_manager.h"

#include "core/zip/zip_reader.h"
#include "support/scoped_environment.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <thread>

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

fs::path tempPath(const QTemporaryDir &dir)
{
    return fs::path(dir.path().toStdString());
}

// Replaces any earlier content. The stream closes on return, so a size or text read right after
// the call is complete.
void writeFile(const fs::path &path, const std::string &content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed text
// comparison and not as an exception.
std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Local time is the log's time; UTC makes the expected texts fixed.
class UtcZone
{
public:
    UtcZone()
    {
        // The value is copied before setenv runs, because the pointer from getenv may not stay
        // valid after the environment changes.
        if (const char *tz = std::getenv("TZ"))
            m_old = tz;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // Puts the zone back for later tests. tzset has to follow the change, since the C library
    // keeps the zone it worked out from the earlier TZ.
    ~UtcZone()
    {
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all, which differs from a TZ set to empty text: the first is
    // undone with unsetenv, the second with setenv.
    std::optional<std::string> m_old;
};

// 2024-03-05 14:07:09 UTC plus the given microseconds.
system_clock::time_point fixedTime(long long micros)
{
    return system_clock::time_point(seconds(1709647629) + microseconds(micros));
}

// Runs a local event loop until the future finishes or ten seconds pass, as the watcher's signal
// is delivered through events of this thread. The assertion at the end leaves only this function,
// so after a timeout the calling test still goes on.
template <class T> void waitFor(const QFuture<T> &future)
{
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    // Connected before setFuture, so that a future finishing in between cannot slip past the loop.
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context object: if the future finishes first, destroying the loop
    // also cancels the pending timeout.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!watcher.isFinished())
        loop.exec();
    ASSERT_TRUE(future.isFinished());
}

// A record begins with its line break instead of ending with one. The fraction has three digits
// when the time falls on a whole millisecond and six otherwise: 5000 microseconds give .005, while
// 7 give .000007. An error adds a line break, its text, and then a break, a space and a break.
TEST(LogRecordFormatTest, LinesHaveTheFixedLayout)
{
    UtcZone utc;
    struct Row
    {
        const char *label;
        LogLevel level;
        const char *logger;
        const char *message;
        // No value means no error block. An empty text still gets the block, so message "m" ends
        // as "m", two breaks, a space and a break.
        std::optional<std::string_view> error;
        long long micros;
        const char *expected;
    };
    const Row rows[] = {
        {"info, milliseconds only", LogLevel::Info, "STORAGE", "Saved", std::nullopt, 123000,
         "\n[INFO] 2024-03-05 14:07:09.123 -- [STORAGE] Saved"},
        {"microseconds when not zero", LogLevel::Severe, "GENERAL", "Boom", std::nullopt, 123456,
         "\n[SEVERE] 2024-03-05 14:07:09.123456 -- [GENERAL] Boom"},
        {"whole second", LogLevel::Info, "SERVER", "x", std::nullopt, 0,
         "\n[INFO] 2024-03-05 14:07:09.000 -- [SERVER] x"},
        {"microseconds only", LogLevel::Info, "SERVER", "x", std::nullopt, 7,
         "\n[INFO] 2024-03-05 14:07:09.000007 -- [SERVER] x"},
        {"warning with an error", LogLevel::Warning, "AUTO_UPDATE", "Check failed",
         std::string_view("Connection refused"), 5000,
         "\n[WARNING] 2024-03-05 14:07:09.005 -- [AUTO_UPDATE] Check failed\nConnection "
         "refused\n \n"},
        {"empty error text still counts", LogLevel::Warning, "SLIDE_EDITOR", "m",
         std::string_view(""), 0, "\n[WARNING] 2024-03-05 14:07:09.000 -- [SLIDE_EDITOR] m\n\n \n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(
            formatLogRecord(row.level, row.logger, row.message, row.error, fixedTime(row.micros)),
            row.expected);
    }
}

class LogFileChoiceTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    // Built from m_dir, so it must stay declared after it.
    fs::path m_logs = tempPath(m_dir);
};

TEST_F(LogFileChoiceTest, EmptyFolderStartsRunlog0)
{
    EXPECT_EQ(chooseLogFile(m_logs), m_logs / "runlog0.log");
    EXPECT_TRUE(fs::is_regular_file(m_logs / "runlog0.log"));
}

// The log with the highest number is used again up to 999,999 bytes; from 1,000,000 bytes on, the
// next number starts. With runlog3.log at exactly 1,000,000 bytes the choice is runlog4.log,
// although runlog1.log is still small.
TEST_F(LogFileChoiceTest, NewestFileIsReusedBelowTheSwitchSize)
{
    struct Row
    {
        std::uintmax_t size;
        const char *expected;
    };
    const Row rows[] = {
        {999'999, "runlog3.log"}, {1'000'000, "runlog4.log"}, {1'500'000, "runlog4.log"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.size);
        // Each row needs its own folder: a runlog4.log left by one row would be the highest number
        // in the next.
        QTemporaryDir dir;
        const fs::path logs = tempPath(dir);
        writeFile(logs / "runlog1.log", "old");
        writeFile(logs / "runlog3.log", "");
        // Sets the length directly, which avoids writing a million bytes. The size check below
        // shows that choosing a file neither cuts nor extends the old one.
        fs::resize_file(logs / "runlog3.log", row.size);
        EXPECT_EQ(chooseLogFile(logs), logs / row.expected);
        EXPECT_EQ(fs::file_size(logs / "runlog3.log"), row.size);
    }
}

// The number is taken from the names of plain files ending in exactly ".log", whatever their other
// letters. Here notes7.log wins with 7, and as it is empty the number is kept, but the file that
// gets created is runlog7.log. Names whose number is too large are passed over.
TEST_F(LogFileChoiceTest, NumberComesFromAllDigitsOfAnyLogFile)
{
    writeFile(m_logs / "runlog2.log", "");
    writeFile(m_logs / "notes7.log", "");
    writeFile(m_logs / "runlog9.LOG", "");                    // not exactly ".log"
    writeFile(m_logs / "runlog8.log.txt", "");                // not ending in ".log"
    fs::create_directory(m_logs / "runlog12.log");            // not a plain file
    writeFile(m_logs / "big99999999999999999999999.log", ""); // too large to count on
    EXPECT_EQ(chooseLogFile(m_logs), m_logs / "runlog7.log");
    EXPECT_TRUE(fs::is_regular_file(m_logs / "runlog7.log"));

    QTemporaryDir other;
    // The digits are joined across the letters, so a1b2 counts as 12, not as 1 or 2.
    writeFile(tempPath(other) / "a1b2.log", "");
    EXPECT_EQ(chooseLogFile(tempPath(other)), tempPath(other) / "runlog12.log");
}

using testing::ScopedEnvironment;

// Only an absolute XDG_STATE_HOME is followed. Unset, empty and relative values all fall back to
// .local/state under HOME, which is why HOME is fixed for the whole test.
TEST(LogDirectoryTest, FollowsXdgStateHome)
{
    const ScopedEnvironment home("HOME", "/home/stage");
    struct Row
    {
        const char *stateHome; // nullptr: unset
        const char *expected;
    };
    const Row rows[] = {
        {"/scratch/state", "/scratch/state/Tavrel Orvant/runtime_logs"},
        {nullptr, "/home/stage/.local/state/Tavrel Orvant/runtime_logs"},
        {"", "/home/stage/.local/state/Tavrel Orvant/runtime_logs"},
        {"relative/state", "/home/stage/.local/state/Tavrel Orvant/runtime_logs"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.stateHome ? row.stateHome : "(unset)");
        const ScopedEnvironment state("XDG_STATE_HOME", row.stateHome);
        EXPECT_EQ(logsDirectory(), fs::path(row.expected));
    }
}

TEST(LogDirectoryTest, ApplicationSupportIsTheApplicationsDataFolder)
{
    const ScopedEnvironment data("XDG_DATA_HOME", "/scratch/data");
    const fs::path support = getApplicationSupportDirectoryShim();
    // Works on the text of the paths alone, so neither folder has to exist. A result that is empty
    // or starts with ".." means the support folder lies outside the data folder; the empty case is
    // tested first because an empty path has no first part to read.
    const fs::path relative = support.lexically_relative("/scratch/data");
    EXPECT_FALSE(relative.empty() || *relative.begin() == "..") << support;
    EXPECT_EQ(support.filename().string(), QCoreApplication::applicationName().toStdString());
}

class LoggingManagerTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    // A subfolder, so that the zip files and the blocking file placed directly in m_dir are not
    // among the logs being exported.
    fs::path m_logs = tempPath(m_dir) / "logs";
    UtcZone m_utc;
    long long m_micros = 0;

    void SetUp() override { fs::create_directories(m_logs); }

    // The clock captures the fixture and reads m_micros at each call, so the manager must not
    // outlive the fixture. The tests hold it in a local variable, which is gone before the fixture
    // is.
    std::unique_ptr<LoggingManager> makeManager()
    {
        return std::make_unique<LoggingManager>(m_logs, [this] { return fixedTime(m_micros); });
    }
};

// Fine, shout and config records leave no trace in the file. An error may be an exception, whose
// what() text is written, or a plain string. The file is read while the manager still has it open,
// so records must already have reached it.
TEST_F(LoggingManagerTest, WritesSevereWarningAndInfoAndDropsTheRest)
{
    auto manager = makeManager();
    manager->storage().info("Saved");
    manager->general().log(LogLevel::Fine, "fine");
    manager->general().log(LogLevel::Shout, "shout");
    manager->general().log(LogLevel::Config, "config");
    manager->autoUpdate().warning("No update", std::runtime_error("timeout"));
    manager->editor().severe("Broken", std::string("bad path"));
    manager->server().info("Font imported");

    EXPECT_EQ(manager->logFile(), m_logs / "runlog0.log");
    EXPECT_EQ(readFile(m_logs / "runlog0.log"),
              "\n[INFO] 2024-03-05 14:07:09.000 -- [STORAGE] Saved"
              "\n[WARNING] 2024-03-05 14:07:09.000 -- [AUTO_UPDATE] No update\ntimeout\n \n"
              "\n[SEVERE] 2024-03-05 14:07:09.000 -- [SLIDE_EDITOR] Broken\nbad path\n \n"
              "\n[INFO] 2024-03-05 14:07:09.000 -- [SERVER] Font imported");
}

TEST_F(LoggingManagerTest, AppendsToTheExistingLogFile)
{
    // The old text has no final line break; the break that opens the new record is what separates
    // the two.
    writeFile(m_logs / "runlog4.log", "earlier run");
    auto manager = makeManager();
    manager->general().info("again");
    EXPECT_EQ(readFile(m_logs / "runlog4.log"),
              "earlier run\n[INFO] 2024-03-05 14:07:09.000 -- [GENERAL] again");
}

TEST_F(LoggingManagerTest, LinesLoggedWhileClosedWaitInTheQueue)
{
    auto manager = makeManager();
    manager->general().info("before");
    manager->close();
    EXPECT_FALSE(manager->isOpen());
    manager->general().info("after close");
    EXPECT_EQ(readFile(m_logs / "runlog0.log"),
              "\n[INFO] 2024-03-05 14:07:09.000 -- [GENERAL] before");
}

// The archive takes plain files of any name but neither folders nor symbolic links, even one named
// like a log. Its copy of the log ends at the moment of the exportLogs call. Records logged after
// that go into the reopened log in their original order, ahead of anything logged once the export
// is done.
TEST_F(LoggingManagerTest, ExportPacksEveryPlainFileAndKeepsTheLinesOfThatTime)
{
    writeFile(m_logs / "notes.txt", "not a log");
    fs::create_directory(m_logs / "folder");
    fs::create_symlink(m_logs / "notes.txt", m_logs / "link.log");
    auto manager = makeManager();
    manager->general().info("one");

    const fs::path target = tempPath(m_dir) / "tavrel_orvant_logs.zip";
    QFuture<fs::path> exported = manager->exportLogs(target);
    // The file is closed while the worker packs it.
    manager->general().info("during export 1");
    manager->storage().warning("during export 2");
    waitFor(exported);
    EXPECT_EQ(exported.result(), target);
    EXPECT_TRUE(manager->isOpen());
    manager->general().info("after export");

    ZipReader archive = ZipReader::fromFile(target);
    std::vector<std::string> names;
    for (const ZipEntryInfo &entry : archive.entries())
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"notes.txt", "runlog0.log"}));
    EXPECT_EQ(archive.readEntry("runlog0.log", 1 << 20),
              QByteArray("\n[INFO] 2024-03-05 14:07:09.000 -- [GENERAL] one"));
    EXPECT_EQ(readFile(m_logs / "runlog0.log"),
              "\n[INFO] 2024-03-05 14:07:09.000 -- [GENERAL] one"
              "\n[INFO] 2024-03-05 14:07:09.000 -- [GENERAL] during export 1"
              "\n[WARNING] 2024-03-05 14:07:09.000 -- [STORAGE] during export 2"
              "\n[INFO] 2024-03-05 14:07:09.000 -- [GENERAL] after export");
}

TEST_F(LoggingManagerTest, ExportChoosesTheLogFileAgain)
{
    auto manager = makeManager();
    // The record's fixed front part adds 45 bytes, making the file 1,000,045 bytes long. That is
    // past the switch size, so the reopening after the export moves on to runlog1.log.
    manager->general().info(std::string(1'000'000, 'x'));
    QFuture<fs::path> exported = manager->exportLogs(tempPath(m_dir) / "logs.zip");
    waitFor(exported);
    EXPECT_EQ(manager->logFile(), m_logs / "runlog1.log");
    manager->general().info("next");
    EXPECT_EQ(readFile(m_logs / "runlog1.log"),
              "\n[INFO] 2024-03-05 14:07:09.000 -- [GENERAL] next");
}

TEST_F(LoggingManagerTest, FailedExportReopensTheLogAndReportsTheError)
{
    auto manager = makeManager();
    // A plain file stands where the target's parent folder should be, so the zip cannot be created
    // there.
    const fs::path blocked = tempPath(m_dir) / "blocked";
    writeFile(blocked, "a file where a folder is needed");
    QFuture<fs::path> exported = manager->exportLogs(blocked / "logs.zip");
    manager->general().info("queued");
    // A failed export also finishes its future. Only result() brings the failure out, by throwing
    // the stored exception in this thread.
    waitFor(exported);
    try {
        exported.result();
        FAIL() << "the export must fail";
    } catch (const LogExportError &error) {
        // Only the fixed beginning is compared, since the rest of the message may vary with the
        // cause.
        EXPECT_NE(std::string(error.what()).find("The log files could not be exported: "),
                  std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(manager->isOpen());
    EXPECT_EQ(readFile(m_logs / "runlog0.log"),
              "\n[INFO] 2024-03-05 14:07:09.000 -- [GENERAL] queued");
    EXPECT_EQ(readFile(blocked), "a file where a folder is needed");
}

TEST_F(LoggingManagerTest, LinesFromSeveralThreadsStayWhole)
{
    auto manager = makeManager();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&manager, t] {
            for (int i = 0; i < 200; ++i)
                manager->storage().info("thread " + std::to_string(t) + " line " +
                                        std::to_string(i));
        });
    for (std::thread &thread : threads)
        thread.join();
    const std::string text = readFile(m_logs / "runlog0.log");
    std::size_t lines = 0;
    // Each of these records has a single line break, at its start, so every break must be followed
    // by the complete front part. The 37 characters reach up to the S of STORAGE, and 4 threads
    // with 200 records each give 800 breaks.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        EXPECT_EQ(text.compare(at, 37, "\n[INFO] 2024-03-05 14:07:09.000 -- [S"), 0);
        ++lines;
    }
    EXPECT_EQ(lines, 800u);
}

TEST(LoggingManagerInstanceTest, InstanceNeedsInitialize)
{
    // The single instance lives for the process, and so must its folder: only the first run of
    // this test sees the instance missing, a repeated run finds it made.
    static QTemporaryDir dir;
    static int run = 0;
    ++run;
    // Must be set before initialize, which takes the log folder from it. It stays set, as the
    // instance keeps using that folder.
    if (!LoggingManager::isInitialized()) {
        ::setenv("XDG_STATE_HOME", dir.path().toUtf8().constData(), 1);
        try {
            LoggingManager::instance();
            FAIL() << "instance before initialize must fail";
        } catch (const std::logic_error &error) {
            EXPECT_STREQ(error.what(),
                         "LoggingManager has not been initialized Yet. Ensure you are calling "
                         "LoggingManager.initalize() prior to making any other calls");
        }
        LoggingManager::initialize();
    }
    LoggingManager *first = &LoggingManager::instance();
    // A second initialize must leave the existing instance in place, so references handed out
    // earlier stay valid.
    LoggingManager::initialize();
    EXPECT_EQ(&LoggingManager::instance(), first);

    const fs::path logs = tempPath(dir) / "Tavrel Orvant" / "runtime_logs";
    EXPECT_EQ(LoggingManager::instance().logsDir(), logs);
    EXPECT_EQ(LoggingManager::instance().logFile(), logs / "runlog0.log");
    // Lines are flushed one by one, so the file is read while the manager keeps it open.
    const std::string line = "started, run " + std::to_string(run);
    // The run number makes the text unique: on a repeated run the file still holds the earlier
    // lines, which would otherwise satisfy the search.
    LoggingManager::instance().general().info(line);
    EXPECT_NE(readFile(logs / "runlog0.log").find("-- [GENERAL] " + line), std::string::npos);
}

} // namespace
} // namespace tavrel
