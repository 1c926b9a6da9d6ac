#include "app/effects/backup/auto_backup.h"
#include "app/effects/file/show_file_writing.h"
#include "app/effects/file/showfile_actions.h"
#include "app/effects/nav/change_primary_route.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/nav/nav_actions.h"
#include "app/store/replay_actions.h"
#include "app/utils/element_ops_test_support.h"
#include "core/async/future_awaiter.h"
#include "core/logging/logging_manager.h"
#include "showfile_test_support.h"
#include "support/file_size_limit.h"
#include "support/log_tail.h"

#include <QFile>
#include <QPromise>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace tavrel::testing {
namespace {

std::string readText(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
}

void writeText(const fs::path &file, const std::string &text)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

QFuture<FileWriteResult> finishedWrite(FileWriteResult result)
{
    QPromise<FileWriteResult> promise;
    QFuture<FileWriteResult> future = promise.future();
    promise.start();
    promise.addResult(result);
    promise.finish();
    return future;
}

class StatusFileTest : public ::testing::Test
{
protected:
    fs::path statusFile() const { return fs::path(m_temp.path().toStdString()) / "status"; }

    FakeClock clock;
    QTemporaryDir m_temp;
};

TEST_F(StatusFileTest, ReadsTheFlagAndRewritesAFileWithoutAnswerAsTrue)
{
    struct Case
    {
        std::optional<std::string> content; // nullopt: no file
        bool flag;
        std::string afterwards;
    };
    const std::vector<Case> cases{
        {std::nullopt, true, "unsavedChanges=true"},
        {"unsavedChanges=false", false, "unsavedChanges=false"},
        {"unsavedChanges=true", true, "unsavedChanges=true"},
        // The word without its prefix is no answer, so it counts as missing.
        {"true", true, "unsavedChanges=true"},
        {"", true, "unsavedChanges=true"},
        {"unsavedChanges=maybe", true, "unsavedChanges=true"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content.value_or("(no file)"));
        fs::remove(statusFile());
        if (c.content)
            writeText(statusFile(), *c.content);
        AutoBackup backup(clock, statusFile());
        EXPECT_EQ(backup.getUnsavedChangesStatus(), c.flag);
        EXPECT_EQ(readText(statusFile()), c.afterwards);
    }
}

TEST_F(StatusFileTest, TheFlagIsCachedAndWrittenOnlyWhenItChanges)
{
    writeText(statusFile(), "unsavedChanges=false");
    AutoBackup backup(clock, statusFile());
    backup.setUnsavedChangesStatus(true);
    EXPECT_EQ(readText(statusFile()), "unsavedChanges=true");
    // A second identical set writes nothing: the removed file stays removed.
    fs::remove(statusFile());
    backup.setUnsavedChangesStatus(true);
    EXPECT_FALSE(fs::exists(statusFile()));
    EXPECT_TRUE(backup.getUnsavedChangesStatus());
}

TEST_F(StatusFileTest, TheLastValueSetIsTheOneOnDisk)
{
    {
        AutoBackup backup(clock, statusFile());
        for (bool flag : {true, false, true, false, true, false})
            backup.setUnsavedChangesStatus(flag);
        EXPECT_EQ(readText(statusFile()), "unsavedChanges=false");
        backup.setUnsavedChangesStatus(true);
        EXPECT_EQ(readText(statusFile()), "unsavedChanges=true");
    }
    // What the next start reads.
    AutoBackup next(clock, statusFile());
    EXPECT_TRUE(next.getUnsavedChangesStatus());
}

TEST_F(StatusFileTest, AFailedWriteReachesTheCallerWithTheFlagCached)
{
    AutoBackup backup(clock, statusFile() / "no-such-folder" / "status");
    EXPECT_THROW(backup.setUnsavedChangesStatus(false), std::runtime_error);
    EXPECT_FALSE(backup.getUnsavedChangesStatus());
}

TEST_F(StatusFileTest, AStatusCutShortByAFullDiskReachesTheCallerAndLeavesTheOldOne)
{
    writeText(statusFile(), "unsavedChanges=true");
    AutoBackup backup(clock, statusFile());
    {
        // The few bytes of the status stay buffered until the commit, where they fail.
        const FileSizeLimit limit(8);
        EXPECT_THROW(backup.setUnsavedChangesStatus(false), std::runtime_error);
    }
    EXPECT_EQ(readText(statusFile()), "unsavedChanges=true");
    AutoBackup next(clock, statusFile());
    EXPECT_TRUE(next.getUnsavedChangesStatus());
}

// The timer on its own: restarted by every start, held while paused, retried after a failure.
class BackupTimerTest : public StatusFileTest
{
protected:
    BackupTimerTest()
    {
        backup.setBackupWriter([this] {
            ++writes;
            if (!answers.empty()) {
                QFuture<FileWriteResult> next = answers.front();
                answers.erase(answers.begin());
                return next;
            }
            return finishedWrite({true, ""});
        });
    }
    // Moves the clock on by each step, expecting the backups written by its end.
    void expectWrites(std::initializer_list<std::pair<std::chrono::seconds, int>> steps)
    {
        for (const auto &[step, expected] : steps) {
            clock.advance(step);
            EXPECT_EQ(writes, expected)
                << "at " << clock.currentDateTime().toString().toStdString();
        }
    }
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    AutoBackup backup{clock, statusFile()};
    int writes = 0;
    std::vector<QFuture<FileWriteResult>> answers;
};

TEST_F(BackupTimerTest, OneChangeIsBackedUpOnce600SecondsLaterAndThenEvery600Seconds)
{
    backup.startPeriodicBackups();
    // And every 600 s after that, changes or not, until stopped.
    expectWrites({{599s, 0}, {1s, 1}, {600s, 2}});
    backup.stopPeriodicBackups();
    expectWrites({{1200s, 2}});
}

// Someone who changes something every minute is backed up 600 s after the first change that no
// backup holds, and still 600 s after the last change.
TEST_F(BackupTimerTest, ChangesAMinuteApartAreBackedUpAtTheLatest600SecondsAfterTheFirst)
{
    // Changes at 0, 60, ..., 840 s.
    for (int change = 0; change < 15; ++change) {
        backup.startPeriodicBackups();
        clock.advance(60s);
        EXPECT_EQ(writes, change < 9 ? 0 : 1) << "after the change at " << change * 60 << " s";
    }
    // The backup at 600 s held the changes until then; the next one is due 600 s after the
    // change at 600 s. It holds the last change (840 s) too, so the next ones follow every 600 s
    // from it, none at 1440 s.
    expectWrites({{299s, 1}, {1s, 2}, {240s, 2}, {359s, 2}, {1s, 3}, {600s, 4}});
    backup.stopPeriodicBackups();

    // A stop (a save) ends what was due: the first change after it counts afresh.
    backup.startPeriodicBackups();
    clock.advance(300s);
    backup.startPeriodicBackups();
    expectWrites({{299s, 4}, {1s, 5}});
}

// One user operation often changes the show in several dispatches: the first backup of a burst is
// written once, and the periodic ones follow 600 s apart from it.
TEST_F(BackupTimerTest, ABurstOfChangesGivesOneBackupPerDueTime)
{
    struct Row
    {
        const char *name;
        std::vector<std::chrono::milliseconds> changes; // after the first change
    };
    const std::vector<Row> rows{
        {"one change", {}},        {"two in the same instant", {0ms}},
        {"two 5 ms apart", {5ms}}, {"three within a second", {20ms, 900ms}},
        {"two 30 s apart", {30s}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        backup.stopPeriodicBackups();
        writes = 0;
        // Each backup takes a while to write: a second tick meanwhile would queue another.
        QPromise<FileWriteResult> slow;
        slow.start();
        answers = {slow.future()};
        const std::chrono::milliseconds start = clock.elapsed();
        backup.startPeriodicBackups();
        for (const std::chrono::milliseconds at : row.changes) {
            clock.advance(start + at - clock.elapsed());
            backup.startPeriodicBackups();
        }
        clock.advance(start + 600s - clock.elapsed());
        EXPECT_EQ(writes, 1);
        clock.advance(2s);
        slow.addResult(FileWriteResult{true, ""});
        slow.finish();
        settle();
        clock.advance(start + 1199s - clock.elapsed());
        EXPECT_EQ(writes, 1);
        clock.advance(1s);
        EXPECT_EQ(writes, 2);
        clock.advance(600s);
        EXPECT_EQ(writes, 3);
    }
}

TEST_F(BackupTimerTest, ATickWhilePausedWaitsForTheEndOfThePause)
{
    backup.startPeriodicBackups();
    {
        const AutoBackup::Pause opening = AutoBackup::pause(&backup);
        clock.advance(600s);
        EXPECT_EQ(writes, 0);
    }
    EXPECT_EQ(writes, 1);

    // An open that succeeds stops the timer before its pause ends: the held tick is dropped.
    {
        const AutoBackup::Pause opening = AutoBackup::pause(&backup);
        clock.advance(600s);
        backup.stopPeriodicBackups();
    }
    EXPECT_EQ(writes, 1);
}

TEST_F(BackupTimerTest, AFailedBackupIsLoggedAndWrittenAgainAtTheNextChange)
{
    QPromise<FileWriteResult> failing;
    failing.start();
    answers.push_back(failing.future());
    answers.push_back(finishedWrite({false, "File compression failed."}));
    LogTail log;

    backup.startPeriodicBackups();
    clock.advance(600s);
    ASSERT_EQ(writes, 1);
    failing.setException(std::make_exception_ptr(std::runtime_error("disk unplugged")));
    failing.finish();
    settle();
    EXPECT_NE(log.text().find("[WARNING]"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("disk unplugged"), std::string::npos) << log.text();

    // The next change writes at once instead of 600 s later; it fails too (success false).
    backup.startPeriodicBackups();
    EXPECT_EQ(writes, 2);
    settle();
    EXPECT_NE(log.text().find("File compression failed."), std::string::npos);
    backup.startPeriodicBackups();
    EXPECT_EQ(writes, 3);
    settle();
    // Once one succeeds, changes only restart the timer again.
    backup.startPeriodicBackups();
    EXPECT_EQ(writes, 3);
    clock.advance(600s);
    EXPECT_EQ(writes, 4);
}

TEST_F(BackupTimerTest, ATickWhileABackupIsStillWritingWritesAgainAfterIt)
{
    QPromise<FileWriteResult> slow;
    slow.start();
    answers.push_back(slow.future());
    backup.startPeriodicBackups();
    clock.advance(600s);
    clock.advance(600s);
    EXPECT_EQ(writes, 1);
    slow.addResult(FileWriteResult{true, ""});
    slow.finish();
    settle();
    EXPECT_EQ(writes, 2);
}

// The middleware and the backup with the real store, reducers and storage.
class AutobackupFlowTest : public ShowfileFlowTest
{
protected:
    void SetUp() override
    {
        ShowfileFlowTest::SetUp();
        addSlideWithBox();
        // A saved show: flag false, no timer.
        window.filePanels.queueSavePath((scratch() / "Gala").string());
        ASSERT_TRUE(run(saveShowfileAs(store())));
        ASSERT_EQ(statusText(), "unsavedChanges=false");
        ASSERT_FALSE(autoBackup().isPeriodicBackupRunning());
    }

    // What a start after a crash now offers, as the start screen asks: the unsaved-changes flag
    // read afresh, and the backup's manifest when the file is there and valid.
    std::optional<ManifestModel> offeredAfterACrash()
    {
        drainStorage();
        AutoBackup nextStart(clock, storage().getBackupStatusFile());
        if (!nextStart.getUnsavedChangesStatus())
            return std::nullopt;
        return awaitFuture(storage().getBackupFileManifest());
    }
};

// A backup counts only until the work it holds is saved, or other work is opened or started:
// a crash after that, before the next backup, must not offer the older or other show.
TEST_F(AutobackupFlowTest, OnlyABackupOfTheOpenWorkNewerThanItsSaveOrOpeningIsOffered)
{
    const fs::path springGala = writeShowFile("Spring Gala");
    struct Row
    {
        const char *name;
        std::function<void()> steps;
        // The file name of the show offered, or nullopt for none.
        std::optional<std::string> offered;
    };
    const auto backUpTheChanges = [this] {
        clock.advance(600s);
        drainStorage();
    };
    const auto openSpringGala = [this, springGala] {
        OpenShowfileSource source;
        source.sourceFile = springGala;
        ASSERT_TRUE(run(openShowfileFrom(store(), source)));
    };
    const std::vector<Row> rows{
        {"save, change, crash",
         [&] {
             ASSERT_TRUE(run(saveShowfile(store())));
             moveBox(205);
         },
         std::nullopt},
        {"save as, change, crash",
         [&] {
             window.filePanels.queueSavePath((scratch() / "West Side Tour").string());
             ASSERT_TRUE(run(saveShowfileAs(store())));
             moveBox(210);
         },
         std::nullopt},
        {"open, change, crash",
         [&] {
             openSpringGala();
             moveBox(215);
         },
         std::nullopt},
        {"new show, change, crash",
         [&] {
             run(createShowfile(store()));
             addSlideWithBox();
         },
         std::nullopt},
        {"change, backup, crash",
         [&] {
             moveBox(220);
             backUpTheChanges();
         },
         "Gala"},
        {"save, change, backup, crash",
         [&] {
             ASSERT_TRUE(run(saveShowfile(store())));
             moveBox(225);
             backUpTheChanges();
         },
         "Gala"},
        {"open, change, backup, crash",
         [&] {
             openSpringGala();
             moveBox(230);
             backUpTheChanges();
         },
         "Spring Gala"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the saved Gala, worked on until a backup was written.
        if (state().fileState->manifest.fileName != "Gala") {
            OpenShowfileSource gala;
            gala.sourceFile = scratch() / "Gala.tavrel";
            ASSERT_TRUE(run(openShowfileFrom(store(), gala)));
        }
        moveBox(200);
        backUpTheChanges();
        ASSERT_TRUE(fs::exists(backupFile()));

        row.steps();
        const std::optional<ManifestModel> offered = offeredAfterACrash();
        EXPECT_EQ(offered ? std::optional<std::string>(offered->fileName) : std::nullopt,
                  row.offered);
        if (offered) {
            EXPECT_EQ(offered->modified, manifestTimestamp(clock.currentDateTime()));
        }
    }
}

TEST_F(AutobackupFlowTest, SelectionZoomAndRouteChangesWriteNothing)
{
    fs::remove(storage().getBackupStatusFile());
    store().dispatch(SelectElements{ElementRefSet{ops_testing::eref("b")}});
    store().dispatch(SetZoomPercent{150, false});
    dispatchAndDrive(changePrimaryRoute(PrimaryRoute::editor));
    store().dispatch(ChangePrimaryRoute{PrimaryRoute::setup});
    EXPECT_FALSE(fs::exists(storage().getBackupStatusFile()));
    EXPECT_FALSE(autoBackup().isPeriodicBackupRunning());
    clock.advance(1200s);
    drainStorage();
    EXPECT_FALSE(fs::exists(backupFile()));
}

TEST_F(AutobackupFlowTest, OneElementMoveMarksUnsavedAndABackupAppears600SecondsLater)
{
    moveBox(300);
    EXPECT_EQ(statusText(), "unsavedChanges=true");
    EXPECT_TRUE(autoBackup().isPeriodicBackupRunning());
    const QString due = clock.currentDateTime().addSecs(600).toString("yyyy-MM-ddTHH:mm:ss.zzz");

    clock.advance(599s);
    drainStorage();
    EXPECT_FALSE(fs::exists(backupFile()));
    clock.advance(1s);
    drainStorage();
    ASSERT_TRUE(fs::exists(backupFile()));
    const ShowfileValidationResult validation =
        awaitFuture(storage().validateShowfile(backupFile()));
    ASSERT_TRUE(validation.isValid);
    // The store's manifest with the time of the backup; the store itself keeps its own.
    EXPECT_EQ(validation.manifest->fileName, "Gala");
    EXPECT_EQ(validation.manifest->modified, due.toStdString());
    EXPECT_EQ(state().fileState->manifest.modified, "");
    const ImportedShowData backedUp = awaitFuture(storage().loadArchivedShowfile(backupFile()));
    const SlideModel &slide = backedUp.slideData.slides.at("s1");
    EXPECT_EQ(slide.elements.at(ops_testing::eref("b")).xPos, 300);
    EXPECT_EQ(statusText(), "unsavedChanges=true");
}

TEST_F(AutobackupFlowTest, AMoveEveryMinuteIsBackedUp600SecondsAfterTheFirst)
{
    for (int minute = 0; minute < 10; ++minute) {
        moveBox(200 + 5 * minute);
        clock.advance(60s);
        drainStorage();
    }
    // At 600 s, after the moves to 200 ... 245.
    ASSERT_TRUE(fs::exists(backupFile()));
    const ImportedShowData backedUp = awaitFuture(storage().loadArchivedShowfile(backupFile()));
    EXPECT_EQ(backedUp.slideData.slides.at("s1").elements.at(ops_testing::eref("b")).xPos, 245);
    EXPECT_EQ(autoBackup().backupsStarted(), 1);
}

TEST_F(AutobackupFlowTest, AnUndoThatRestoresAnotherSlidesSliceCountsAsAChange)
{
    moveBox(300);
    ASSERT_TRUE(run(saveShowfile(store())));
    ASSERT_EQ(statusText(), "unsavedChanges=false");
    store().dispatch(Undo{});
    EXPECT_EQ(statusText(), "unsavedChanges=true");
    EXPECT_TRUE(autoBackup().isPeriodicBackupRunning());
}

TEST_F(AutobackupFlowTest, ATickDuringASaveWaitsInTheStorageQueueBehindIt)
{
    moveBox(300);
    const fs::path saved = state().fileState->currentFilePath;
    // The save is queued on the storage, and not finished, when the backup falls due.
    StorageQueueHold hold(storage(), scratch());
    auto saving = start(saveShowfile(store()));
    clock.advance(600s);
    EXPECT_EQ(autoBackup().backupsStarted(), 1);
    hold.release();
    ASSERT_TRUE(drive([&] { return saving->done; }));
    ASSERT_TRUE(saving->value.value_or(false));
    drainStorage();

    EXPECT_TRUE(awaitFuture(storage().validateShowfile(saved)).isValid);
    // The backup written behind the save holds no more than the saved show: the save's end
    // removes it after it was written, not before.
    EXPECT_FALSE(fs::exists(backupFile()));
}

} // namespace
} // namespace tavrel::testing
