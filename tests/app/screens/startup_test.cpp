// The executable itself, run as a process: what it does when it cannot start.
#include "read_only_folder.h"

#include "core/async/background_work.h"
#include "core/storage/storage.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tavrel {
namespace {

namespace fs = std::filesystem;

// Starts out as a crash with code -1, so a program that never started or was killed at the time
// limit fails the tests' check for a normal exit.
struct RunResult
{
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QString standardError;
};

// Runs the program with its per-user folders inside home; gives up after 60 s.
RunResult runProgram(const fs::path &home, const fs::path &temporaryDirectory)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.string()));
    // Together with TMPDIR this points the program at the same two folders a test passes to
    // Storage::create; with other paths it would meet neither the held storage nor the prepared
    // file.
    environment.insert(QStringLiteral("XDG_STATE_HOME"),
                       QString::fromStdString((home / "state").string()));
    environment.insert(QStringLiteral("TMPDIR"),
                       QString::fromStdString(temporaryDirectory.string()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // An instance lock of its own, never that of a program the user runs.
    const fs::path runtime = home / "runtime";
    fs::create_directories(runtime);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TAVREL_RUNNER), {});
    RunResult result;
    // False also when the program could not be started. After kill the second wait lets the
    // process end before the QProcess is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitCode();
    result.exitStatus = process.exitStatus();
    result.standardError = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

TEST(Startup, StorageInUseByAnotherProcessIsReportedAndNothingIsDeleted)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const fs::path temporaryDirectory = fs::path(home.path().toStdString()) / "tmp";
    // This process holds the storage the program would use.
    const std::shared_ptr<Storage> holder = waitForResult(
        Storage::create(temporaryDirectory, fs::path(home.path().toStdString()) / "state"));
    // The holder stays alive to the end of the test, so the storage is still in use while the
    // program runs.
    ASSERT_TRUE(holder);
    const fs::path backup = holder->getBackupFile();
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the program starts.
    std::ofstream(backup, std::ios::binary) << "the user's unsaved show";
    const fs::path status = holder->getBackupStatusFile();
    std::ofstream(status) << "true";

    const RunResult run = runProgram(home.path().toStdString(), temporaryDirectory);

    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("Tavrel Orvant could not start")))
        << run.standardError.toStdString();
    // Besides existing, the backup must keep its length: a start that emptied it would show here.
    EXPECT_TRUE(fs::exists(backup));
    EXPECT_EQ(fs::file_size(backup), std::string("the user's unsaved show").size());
    EXPECT_TRUE(fs::exists(status));
}

TEST(Startup, AStorageFolderThatCannotBeCreatedIsReported)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const fs::path locked = fs::path(home.path().toStdString()) / "locked";
    const testing::ReadOnlyFolder readOnly(locked);
    // Root can write despite the folder's permissions, so the helper reports whether the lock took
    // hold. Without that check the program could start normally and run until the time limit.
    if (!readOnly.isReadOnly())
        GTEST_SKIP() << "no way to make a folder read-only here (root without a private mount "
                        "namespace)";

    const RunResult run = runProgram(home.path().toStdString(), locked / "tmp");

    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("Tavrel Orvant could not start")))
        << run.standardError.toStdString();
}

TEST(Startup, AFolderInsideTheStorageThatCannotBeCreatedIsReportedAndNothingIsDeleted)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const fs::path temporaryDirectory = fs::path(home.path().toStdString()) / "tmp";
    fs::path activeShow;
    {
        // A first run makes the folders and shows where the active show's one lies. The scope
        // releases the storage before the program runs, so the failure seen comes from the blocked
        // folder and not from storage in use.
        const std::shared_ptr<Storage> earlier = waitForResult(
            Storage::create(temporaryDirectory, fs::path(home.path().toStdString()) / "state"));
        ASSERT_TRUE(earlier);
        activeShow = earlier->appPaths().activeShow;
    }
    // A file of the user's where the active show's folder belongs.
    fs::remove_all(activeShow);
    std::ofstream(activeShow) << "not a folder";

    const RunResult run = runProgram(home.path().toStdString(), temporaryDirectory);

    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_NE(run.exitCode, 0);
    // The general line alone would also fit a failure over storage in use, so the word folder is
    // asked for as well.
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("Tavrel Orvant could not start")) &&
                run.standardError.contains(QStringLiteral("folder")))
        << run.standardError.toStdString();
    EXPECT_TRUE(fs::is_regular_file(activeShow));
}

} // namespace
} // namespace tavrel
