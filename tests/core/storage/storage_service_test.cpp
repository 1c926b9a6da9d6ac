/*
 * Runs the storage service on real scratch directories and checks the paths it hands out, the
 * folders it makes, the messages it fails with and the order in which it runs queued work. The
 * single-instance test goes through Storage::initialize; the others build a Storage of their own
 * with Storage::create and read the outcome through await or messageOf. A live Storage holds its
 * folders against a second one, so a test that starts the service again first ends the scope of
 * the earlier Storage or resets it. The queue tests hold one load inside its migration, queue more
 * operations behind it and then open the gate.
 */
#include "core/logging/logging_manager.h"
#include "core/storage/storage.h"
#include "storage_test_support.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <atomic>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace tavrel::testing {
namespace {

// Turns an expected failure into text, so a test can compare the whole message or search it. When
// the call returns normally, the placeholder comes back, and it matches no expected message, so a
// missing exception fails the comparison. An exception of another type, such as the runtime_error
// await throws on a timeout, passes through and fails the test by itself.
std::string messageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const StorageException &error) {
        return error.what();
    }
    return "(no StorageException)";
}

// The single instance lives for the process, so its whole life is one test; only the first run
// of it sees the instance missing, a repeated run finds it made.
TEST(StorageServiceTest, SingleInstanceLifeFromUninitialisedToInitialisedOnce)
{
    const fs::path root = platformTemporaryDirectory() / "com.mordane.tavrel-orvant";
    // Skipped when the tests are repeated within one process: the instance then exists already,
    // and calling initialize again would throw, as the end of this test shows.
    if (!Storage::isInitialized()) {
        EXPECT_EQ(messageOf([] { Storage::instance(); }),
                  "Storage() has not been initialized Yet. Ensure you are calling "
                  "Storage.initalize() prior to making any other calls");

        const LogTail log;
        await(Storage::initialize());
        ASSERT_TRUE(Storage::isInitialized());
        EXPECT_TRUE(log.contains("[INFO] "));
        EXPECT_TRUE(log.contains(
            "[STORAGE] Storage root directory created as StorageMode.editor at " + root.string()));
        EXPECT_TRUE(log.contains("[STORAGE] Storage initialization completed succesfully"));
    }

    // From here on the checks stand outside the block, so they hold on a repeated run too.
    EXPECT_EQ(Storage::instance().appPaths().root, root);
    const fs::path kept = platformStateDirectory() / "Tavrel Orvant";
    EXPECT_EQ(Storage::instance().activeShowPaths().root, kept / "active");
    EXPECT_EQ(Storage::instance().getBackupFile(), kept / "backup" / "backup.tavrel");
    EXPECT_TRUE(fs::is_directory(kept / "active" / "thumbs"));

    // The address is taken before the refused call; comparing it afterwards shows that the failed
    // initialize did not replace the instance.
    Storage *first = &Storage::instance();
    EXPECT_EQ(messageOf([] { await(Storage::initialize()); }),
              "Storage is already initalized. Ensure you are only calling Storage.initialize() "
              "once");
    EXPECT_EQ(&Storage::instance(), first);
}

TEST(StorageServiceTest, CreatesEveryWorkingFolderPrivately)
{
    // Declared before the Storage and so destroyed after it: the folders are deleted only once the
    // Storage is gone.
    QTemporaryDir temp;
    const fs::path base(temp.path().toStdString());
    std::shared_ptr<Storage> storage = await(Storage::create(base));
    ASSERT_TRUE(storage);

    for (const fs::path &folder : storage->appPaths().directories()) {
        struct stat info
        {
        };
        // lstat describes the entry itself and not what a link points to, so a symbolic link in
        // place of a folder fails the S_ISDIR check.
        ASSERT_EQ(::lstat(folder.c_str(), &info), 0) << folder;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
        // The mask drops the file type and keeps the permission bits: a folder with mode 040700
        // gives 0700 and passes, one with 040755 gives 0755 and fails because group and others
        // could read it.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    for (const fs::path &folder : storage->activeShowPaths().subDirectories())
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    // The staging folder lies directly in the given directory, beside the app's root folder and
    // not inside it.
    EXPECT_EQ(storage->showfileStagingDirectory(), base / "tavrel_file_staging");
}

// A reboot empties a temporary directory on tmpfs, and a cache cleaner may empty the cache at any
// time: the open show and its backup are kept in the state directory.
TEST(StorageServiceTest, TheOpenShowAndItsBackupOutliveTheTemporaryDirectory)
{
    QTemporaryDir temp;
    const fs::path base(temp.path().toStdString());
    // Neither start finds this folder: nothing has made it before the first, and the test removes
    // it before the second. Storage::create has to make it both times.
    const fs::path temporary = base / "tmp";
    const fs::path kept = base / "state" / "Tavrel Orvant";
    {
        std::shared_ptr<Storage> first = await(Storage::create(temporary, base / "state"));
        ASSERT_TRUE(first);
        // The first three rows must lie in the state directory, the last three in the temporary
        // one. The split decides what is still there after the folder is removed below.
        const std::vector<std::pair<fs::path, fs::path>> rows{
            {first->activeShowPaths().root, kept / "active"},
            {first->getBackupFile(), kept / "backup" / "backup.tavrel"},
            {first->getBackupStatusFile(), kept / "backup" / "status"},
            {first->showfileStagingDirectory(), temporary / "tavrel_file_staging"},
            {first->getShowfileTempStorageDirectory(),
             temporary / "com.mordane.tavrel-orvant" / "temp"},
            {first->getPackageUpdateDirectory(),
             temporary / "com.mordane.tavrel-orvant" / "update"},
        };
        for (const auto &[path, expected] : rows)
            EXPECT_EQ(path, expected);
        writeBytes(first->activeShowPaths().manifest, manifestJson());
        writeBytes(first->getBackupStatusFile(), "unsavedChanges=true");
        WriteCurrentShowArguments show;
        // The version travels the whole way round: it is written into the backup archive from
        // here, and the load below has to read 4 back out of it.
        show.manifest.fileVersion = 4;
        show.targetFile = first->getBackupFile();
        ASSERT_TRUE(await(first->writeCurrentShowToArchive(show)).success);
        // An open swaps its folder in beside the active show.
        const ImportedShowData opened = await(first->loadArchivedShowfile(first->getBackupFile()));
        EXPECT_EQ(opened.manifest.fileVersion, 4);
    }
    // Plays the reboot. The first Storage has gone with its scope, and only the temporary half is
    // deleted; base/state stays as it was.
    fs::remove_all(temporary);

    std::shared_ptr<Storage> afterReboot = await(Storage::create(temporary, base / "state"));
    ASSERT_TRUE(afterReboot);
    // Validating the archive says more than finding the file: the backup must still be a readable
    // show after the restart.
    EXPECT_TRUE(await(afterReboot->validateShowfile(afterReboot->getBackupFile())).isValid);
    EXPECT_EQ(readBytes(afterReboot->getBackupStatusFile()), "unsavedChanges=true");
    EXPECT_TRUE(fs::exists(afterReboot->activeShowPaths().manifest));
    // The kept folders are this process's too, whatever temporary directory another one has.
    const std::string other =
        messageOf([&] { await(Storage::create(base / "other-tmp", base / "state")); });
    // Searched for and not compared whole, since the message also names the folder and the process
    // that holds it. The refusal comes although the temporary directory is a new one, because
    // afterReboot still holds the state directory.
    EXPECT_NE(other.find("is in use by another running Tavrel Orvant"), std::string::npos) << other;
    // The modes are checked again after the restart, when some of these folders were made anew and
    // others were found in the state directory.
    for (const fs::path &folder : afterReboot->appPaths().directories()) {
        struct stat info
        {
        };
        ASSERT_EQ(::lstat(folder.c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
}

// Earlier versions kept the backup in the storage root of the temporary directory: the first
// start that keeps it in the state directory takes it over, once.
TEST(StorageServiceTest, ABackupLeftByAnEarlierVersionIsTakenOverOnce)
{
    // One starting situation and its outcome. earlierBackup plants the two files in the temporary
    // root, keptBefore runs a complete start first, and adopted is what the start under test must
    // do: true only when there is a backup and no start came before.
    struct Row
    {
        const char *name;
        bool earlierBackup;
        bool keptBefore; // this version has started on the state directory before
        bool adopted;
    };
    const std::vector<Row> rows{
        {"first start after the update", true, false, true},
        {"nothing left by the earlier version", false, false, false},
        {"a later start", true, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir temp;
        const fs::path base(temp.path().toStdString());
        const fs::path temporary = base / "tmp";
        const fs::path state = base / "state";
        // Nothing keeps the returned Storage beyond this statement, so its hold on the folders has
        // ended before the start under test asks for them.
        if (row.keptBefore) {
            ASSERT_TRUE(await(Storage::create(temporary, state)));
        }
        // Works out the earlier locations from the root path alone, so the files can be planted
        // before a Storage exists.
        const AppStoragePaths earlier(temporary / "com.mordane.tavrel-orvant");
        if (row.earlierBackup) {
            writeBytes(earlier.backupFile, "the earlier backup");
            writeBytes(earlier.backupStatus, "unsavedChanges=true");
        }

        std::shared_ptr<Storage> storage = await(Storage::create(temporary, state));
        ASSERT_TRUE(storage);
        EXPECT_EQ(fs::exists(storage->getBackupFile()), row.adopted);
        EXPECT_EQ(fs::exists(storage->getBackupStatusFile()), row.adopted);
        if (row.adopted) {
            EXPECT_EQ(readBytes(storage->getBackupFile()), "the earlier backup");
            EXPECT_EQ(readBytes(storage->getBackupStatusFile()), "unsavedChanges=true");
        }
        // The backup is moved, not copied. In the first row this gives true && !true, so the old
        // file must be gone; in the third it gives true && !false, so the file passed over must
        // still be there.
        EXPECT_EQ(fs::exists(earlier.backupFile), row.earlierBackup && !row.adopted);

        // Taken over once: a backup left there later stays where it is.
        storage.reset();
        // Written for each row, also the one that had no earlier backup: it is having started once
        // that ends the takeover, not having found something to take. The reset before it lets the
        // next create have the folders.
        writeBytes(earlier.backupFile, "another one");
        storage = await(Storage::create(temporary, state));
        ASSERT_TRUE(storage);
        EXPECT_TRUE(fs::exists(earlier.backupFile));
        // Follows the first start's outcome. Where nothing was adopted then, the kept folder must
        // still have no backup, although one now lies in the old place.
        EXPECT_EQ(fs::exists(storage->getBackupFile()), row.adopted);
    }
}

TEST(StorageServiceTest, SecondStartKeepsThePreviousRunsActiveShow)
{
    QTemporaryDir temp;
    const fs::path base(temp.path().toStdString());
    {
        // The inner scope ends the first run; without it the second create would be refused
        // because the root is in use.
        std::shared_ptr<Storage> first = await(Storage::create(base));
        ASSERT_TRUE(first);
        writeBytes(first->activeShowPaths().headshots / "a.jpg", "photo");
        writeBytes(first->activeShowPaths().manifest, manifestJson());
    }
    std::shared_ptr<Storage> second = await(Storage::create(base));
    ASSERT_TRUE(second);
    EXPECT_EQ(readBytes(second->activeShowPaths().headshots / "a.jpg"), "photo");
    EXPECT_EQ(readBytes(second->activeShowPaths().manifest), manifestJson());
}

// An open swaps a fresh folder in for the active show; a stop between its two renames leaves the
// previous show beside a missing active folder.
TEST(StorageServiceTest, StartAfterAnInterruptedOpenBringsThePreviousShowBack)
{
    QTemporaryDir temp;
    const fs::path base(temp.path().toStdString());
    const fs::path root = base / "com.mordane.tavrel-orvant";
    // Builds the state on disk that such a stop leaves: a previous and an incoming folder, and no
    // folder named active. writeBytes makes the missing parent folders.
    writeBytes(root / "active.previous-1234" / "headshots" / "a.jpg", "photo");
    // Holds an incomplete show on purpose. The start has to discard it and not take it for the
    // active show, so the photo is looked for in active and both leftover folders must be gone.
    writeBytes(root / "active.incoming-5678" / "manifest.json", "half unpacked");

    std::shared_ptr<Storage> storage = await(Storage::create(base));

    ASSERT_TRUE(storage);
    EXPECT_EQ(readBytes(storage->activeShowPaths().headshots / "a.jpg"), "photo");
    EXPECT_FALSE(fs::exists(root / "active.previous-1234"));
    EXPECT_FALSE(fs::exists(root / "active.incoming-5678"));
}

TEST(StorageServiceTest, RootThatCannotBeCreatedFailsWithStorageException)
{
    QTemporaryDir temp;
    // A plain file stands where a directory is needed, so no folder can be made below it. That
    // fails for root as well, which taking away write permission would not do.
    const fs::path notAFolder = fs::path(temp.path().toStdString()) / "plain-file";
    writeBytes(notAFolder, "x");
    const LogTail log;

    EXPECT_EQ(messageOf([&] { await(Storage::create(notAFolder)); }),
              "The Storage directory could not be created");
    EXPECT_TRUE(
        log.contains("[SEVERE] ")); // the line carries the level, the time and then the message
    EXPECT_TRUE(log.contains("[STORAGE] An error occurred whilst creating the app storage root "
                             "directory."));
}

// A blocked folder below the root ends differently from a blocked root: create finishes without an
// exception and gives a null pointer, and the reason is found only in the log.
TEST(StorageServiceTest, FolderThatCannotBeCreatedLeavesTheServiceUninitialised)
{
    struct Row
    {
        const char *blocked;
        const char *logged;
    };
    // The first two rows expect the same line because one message covers the active and the backup
    // folder; a folder inside active is reported by a message of its own.
    const std::vector<Row> rows{
        {"active", "[STORAGE] An error occured whilst creating the Active Show Directory or the "
                   "Archive Directory"},
        {"backup", "[STORAGE] An error occured whilst creating the Active Show Directory or the "
                   "Archive Directory"},
        {"active/fonts",
         "[STORAGE] An error occured whilst creating one of the storage sub directories. "},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.blocked);
        QTemporaryDir temp;
        const fs::path base(temp.path().toStdString());
        const fs::path root = base / "com.mordane.tavrel-orvant";
        // Makes everything above the blocked name: only the root for "active", and the root with
        // its active folder for "active/fonts". The plain file then takes the last name, so that
        // one folder cannot be made.
        fs::create_directories((root / row.blocked).parent_path());
        writeBytes(root / row.blocked, "a file in the way");
        const LogTail log;

        std::shared_ptr<Storage> storage = await(Storage::create(base));

        EXPECT_FALSE(storage);
        EXPECT_TRUE(log.contains(row.logged)) << log.text();
        EXPECT_FALSE(log.contains("Storage initialization completed succesfully"));
    }
}

TEST(StorageServiceTest, RootThatIsALinkIsRefused)
{
    QTemporaryDir temp;
    const fs::path base(temp.path().toStdString());
    // The target is an ordinary empty folder of the same user, so the refusal can only come from
    // the root being a link. It must still be empty at the end, which shows that nothing was
    // created through the link.
    fs::create_directory(base / "elsewhere");
    fs::create_directory_symlink(base / "elsewhere", base / "com.mordane.tavrel-orvant");

    const std::string message = messageOf([&] { await(Storage::create(base)); });
    EXPECT_NE(message.find("is a symbolic link"), std::string::npos) << message;
    EXPECT_TRUE(fs::is_empty(base / "elsewhere"));
}

TEST(StorageServiceTest, RootOfAnotherUserIsRefused)
{
    // Only a privileged process may give a folder away, so for an ordinary user the case is
    // skipped and not counted as a failure.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    QTemporaryDir temp;
    const fs::path base(temp.path().toStdString());
    const fs::path root = base / "com.mordane.tavrel-orvant";
    fs::create_directory(root);
    // The test runs as user 0 at this point, so a folder owned by 65534 belongs to somebody else.
    ASSERT_EQ(::chown(root.c_str(), 65534, 65534), 0);

    const std::string message = messageOf([&] { await(Storage::create(base)); });
    EXPECT_NE(message.find("belongs to another user"), std::string::npos) << message;
}

TEST(StorageServiceTest, GettersNameTheWorkingFilesWithoutTouchingTheDisk)
{
    QTemporaryDir temp;
    std::shared_ptr<Storage> storage = await(Storage::create(temp.path().toStdString()));
    ASSERT_TRUE(storage);
    const fs::path root = storage->appPaths().root;
    const fs::path active = root / "active";

    EXPECT_EQ(storage->getBackupFile(), root / "backup" / "backup.tavrel");
    EXPECT_EQ(storage->getBackupStatusFile(), root / "backup" / "status");
    EXPECT_EQ(storage->getOrvantLastExportSettingsFile(),
              root / "settings" / "lastOrvantExport.json");
    EXPECT_EQ(storage->getPackageUpdateDirectory(), root / "update");
    EXPECT_EQ(storage->getPackageUpdateStatusFile(), root / "update" / "status");
    EXPECT_EQ(storage->getShowfileTempStorageDirectory(), root / "temp");

    const ImageRef photo{"u1", ".jpg"};
    EXPECT_EQ(storage->getHeadshotFile(photo), active / "headshots" / "u1.jpg");
    // baseDir takes the place of the active show's folder, while the headshots part and the file
    // name stay the same.
    EXPECT_EQ(storage->getHeadshotFile(photo, {.baseDir = fs::path("/d")}),
              fs::path("/d/headshots/u1.jpg"));
    // A thumbnail is named .png whatever the extension of its image: the .jpg photo u1 gives
    // u1.png.
    EXPECT_EQ(storage->getThumbnailFile(photo), active / "thumbs" / "u1.png");
    EXPECT_EQ(storage->getThumbnailFile(photo, {.withoutExtension = true}),
              active / "thumbs" / "u1");
    EXPECT_EQ(storage->getBackgroundFile(photo), active / "backgrounds" / "u1.jpg");
    EXPECT_EQ(storage->getImageFile({"u2", ".png"}), active / "images" / "u2.png");
    EXPECT_EQ(storage->getFontFile({"f1", ".otf"}), active / "fonts" / "f1.otf");

    const ImageRef noUid{"", ".jpg"};
    EXPECT_FALSE(storage->getHeadshotFile(noUid));
    EXPECT_FALSE(storage->getHeadshotFile(noUid, {.baseDir = fs::path("/d")}));
    EXPECT_FALSE(storage->getThumbnailFile(noUid));
    EXPECT_FALSE(storage->getBackgroundFile(noUid));
    EXPECT_FALSE(storage->getImageFile(noUid));
    EXPECT_EQ(storage->getFontFile({"", ".ttf"}), active / "fonts" / ".ttf");
    // The getter gave this path several lines ago although no such file exists, so a caller cannot
    // take a returned path as proof of a file.
    EXPECT_FALSE(fs::exists(active / "headshots" / "u1.jpg"));
}

struct ProbeOutcome
{
    int exitCode = -1;
    std::string output;
};

// Starts the probe program on the given temporary directory and collects its exit code and output.
// It has to be a real second process, since this one can only show how the lock behaves within
// itself.
ProbeOutcome runLockProbe(const fs::path &temporaryDirectory, const fs::path &stateHome)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child gets a copy of this process's environment in which only the state directory is
    // replaced, so it works on a scratch folder and not on the user's own.
    environment.insert("XDG_STATE_HOME", QString::fromStdString(stateHome.string()));
    probe.setProcessEnvironment(environment);
    probe.start(TAVREL_STORAGE_LOCK_PROBE, {QString::fromStdString(temporaryDirectory.string())});
    // False when the probe did not start or ran longer than 30 seconds. An EXPECT, because the
    // ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(probe.waitForFinished(30'000));
    return {probe.exitCode(), probe.readAllStandardOutput().toStdString()};
}

TEST(StorageServiceTest, SecondProcessOnTheSameRootIsRefusedUntilTheFirstLetsGo)
{
    QTemporaryDir temp;
    // The probe gets a state directory of its own, so the temporary directory is the only thing it
    // shares with the holder, and the refusal must come from there.
    QTemporaryDir probeState;
    const fs::path base(temp.path().toStdString());
    std::shared_ptr<Storage> holder = await(Storage::create(base));
    ASSERT_TRUE(holder);
    writeBytes(holder->activeShowPaths().manifest, manifestJson());

    const ProbeOutcome refused = runLockProbe(base, probeState.path().toStdString());
    const std::string &output = refused.output;
    EXPECT_EQ(refused.exitCode, 3) << output;
    // The message names the root and this process's id, which tells the user of the second program
    // who holds the folder.
    EXPECT_NE(output.find("refused: The storage directory " + holder->appPaths().root.string() +
                          " is in use by another running Tavrel Orvant (process " +
                          std::to_string(::getpid()) + ")"),
              std::string::npos)
        << output;
    // The refused process must have left the holder's show as it was.
    EXPECT_EQ(readBytes(holder->activeShowPaths().manifest), manifestJson());

    // Within one process the lock holds too.
    const std::string sameProcess = messageOf([&] { await(Storage::create(base)); });
    EXPECT_NE(sameProcess.find("is in use by another running Tavrel Orvant"), std::string::npos);

    // Dropping the only reference destroys the Storage and with it the hold on the root; the same
    // probe then ends with 0 where it ended with 3 before.
    holder.reset();
    const ProbeOutcome opened = runLockProbe(base, probeState.path().toStdString());
    EXPECT_EQ(opened.exitCode, 0) << opened.output;
}

// The scheduler's state letter of one of this process's threads ('S': asleep, e.g. waiting).
char threadState(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::string text{std::istreambuf_iterator<char>(stat), {}};
    // The line reads "id (name) state ...", and the name may itself contain spaces and
    // parentheses, so the last closing one is searched for. In "77 (my (w)) S 1" it is at index
    // 10, and the state letter follows two places on, at 12. A thread that has ended leaves no
    // text, which gives '?'.
    const std::size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

// Adds to StorageTest a load that stops halfway on request. The migration callback reports its
// arrival through m_migrating and then waits on m_opened until releaseHeldLoad fulfils m_gate.
class StorageQueueTest : public StorageTest
{
protected:
    // Starts the load of an older show and holds it in its migration, which keeps the queue
    // busy until the gate opens; the migration then fails when failMigration is set.
    QFuture<ImportedShowData> startHeldLoad(bool failMigration = false)
    {
        const ShowStoragePaths older(temporaryDirectory() / "older");
        older.createDirectories();
        // Version 2 is below the 4 that manifestJson writes by default, which makes this a show
        // the load has to migrate and so brings it to the callback.
        writeBytes(older.manifest, manifestJson(2));
        writeBytes(older.showData, "null");
        writeBytes(older.slideData, "null");
        writeBytes(older.playbackState, "null");
        storage().setShowfileMigrator([this, failMigration](const fs::path &, ImportedShowData,
                                                            const fs::path &, std::stop_token) {
            // Set before the wait, so that startHeldLoad returns only when the load is really in
            // progress and holds the queue.
            m_migrating = true;
            m_opened.wait();
            if (failMigration)
                throw StorageException("migration refused");
            return ImportedShowData{};
        });
        QFuture<ImportedShowData> load = storage().loadShowData(older.root);
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_migrating.load(); }, 60'000));
        return load;
    }
    void releaseHeldLoad()
    {
        // Tests open the gate themselves and TearDown does it again. The exchange lets only the
        // first call through, since setting a promise twice throws.
        if (!std::exchange(m_released, true))
            m_gate.set_value();
    }
    // A test that stopped early must not leave the storage's worker waiting.
    void TearDown() override
    {
        releaseHeldLoad();
        StorageTest::TearDown();
    }

private:
    bool m_released = false;
    std::promise<void> m_gate;
    // Members are initialised in the order of their declaration, so m_gate has to stay above this
    // line. Once the gate is open, later waits on the shared future return at once.
    std::shared_future<void> m_opened = m_gate.get_future().share();
    std::atomic<bool> m_migrating = false;
};

// Loads, writes and clears share the active show and the staging folder. A thread that blocks on
// the future of a queued operation must wait its turn: it must not run that operation itself
// while the one before it is still in progress.
TEST_F(StorageQueueTest, WaitingOnAQueuedOperationDoesNotRunItAheadOfTurn)
{
    QFuture<ImportedShowData> load = startHeldLoad();

    // A file the clear will delete: as long as it exists, the clear has not run.
    writeBytes(active().headshots / "open.jpg", "the open show's photo");
    QFuture<void> clear = storage().deleteActiveShow();
    std::atomic<pid_t> waiter = 0;
    std::thread blocked([&] {
        // Publishes the kernel's id of this thread, by which threadState finds it; 0 means the
        // thread has not got this far.
        waiter = ::gettid();
        try {
            // The result does not matter here, but an exception that left the thread's function
            // would end the whole program.
            waitForResult(clear);
        } catch (...) {
        }
    });
    // Either the waiting thread sleeps on the future, or it has run the clear out of turn.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return clear.isFinished() || (waiter != 0 && threadState(waiter) == 'S'); }, 60'000));
    // The wait above accepts both outcomes; this line tells them apart. A finished clear means the
    // waiting thread has overtaken the held load.
    EXPECT_FALSE(clear.isFinished()) << "the clear ran while the load was in progress";
    EXPECT_TRUE(fs::exists(active().headshots / "open.jpg"));

    releaseHeldLoad();
    await(load);
    // The thread returns only when the clear is done, so after the join the clear must be finished
    // and the photo gone.
    blocked.join();
    EXPECT_TRUE(clear.isFinished());
    EXPECT_FALSE(fs::exists(active().headshots / "open.jpg"));
}

// The close flow drains the queue before the window goes: whenIdle finishes only after what was
// queued before it, a failing operation included, and at once on an idle queue.
TEST_F(StorageQueueTest, WhenIdleFinishesAfterEverythingQueuedBeforeIt)
{
    await(storage().whenIdle());

    QFuture<ImportedShowData> load = startHeldLoad(/*failMigration=*/true);
    writeBytes(active().headshots / "open.jpg", "the open show's photo");
    QFuture<void> clear = storage().deleteActiveShow();
    QFuture<void> idle = storage().whenIdle();

    // Gives a whenIdle that finishes too early the time to show it, as its future must still be
    // open while the load is held.
    QTest::qWait(50);
    EXPECT_FALSE(idle.isFinished());
    releaseHeldLoad();
    await(idle);
    // Neither operation was waited for by itself, so their being finished here follows from idle
    // alone.
    EXPECT_TRUE(load.isFinished());
    EXPECT_TRUE(clear.isFinished());
    EXPECT_FALSE(fs::exists(active().headshots / "open.jpg"));
    // The failure stays with the load's own future: it is thrown here, while the await on idle
    // went through without it.
    EXPECT_THROW(await(load), StorageException);
}

} // namespace
} // namespace tavrel::testing
