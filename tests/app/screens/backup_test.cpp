// The automatic backup as the running window drives it, on the fake clock.
#include "app_window_fixture.h"
#include "show_files.h"

#include "app/effects/backup/auto_backup.h"
#include "app/signal_exit.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/slides/slides_actions.h"
#include "core/async/background_work.h"
#include "core/storage/storage.h"
#include "support/widget_lookup.h"

#include <QPromise>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Starts each test with a show file opened through the window, so there is a current file and no
// unsaved change.
class BackupTest : public AppWindowTest
{
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function. Without this check
        // the lines below would use a context that may not have been built.
        if (HasFatalFailure())
            return;
        const fs::path gala = folder() / "Gala.tavrel";
        writeShowFile(gala);
        openThroughTheWindow(gala);
    }

    bool unsaved() { return context().autoBackup().getUnsavedChangesStatus(); }
    fs::path backupFile() const { return storage().getBackupFile(); }

    // Runs the clock over a backup interval and lets whatever it started finish.
    void waitOneInterval()
    {
        // The clock moves before whenIdle is asked for, so that the future covers work the
        // interval has just started. The writing itself runs in real time, hence the polling.
        m_clock.advance(seconds(600));
        const QFuture<void> idle = storage().whenIdle();
        ASSERT_TRUE(eventually([&] { return idle.isFinished(); }));
    }
};

TEST_F(BackupTest, SelectionZoomAndRouteChangesWriteNothing)
{
    ASSERT_FALSE(unsaved());
    const ElementRef text = ElementRef::fromSingle(std::string(kTextElementPrefix) + "0");
    store().dispatch(SelectSlide{"slide-0"});
    store().dispatch(SelectElements{ElementRefSet{text}});
    store().dispatch(SetZoomPercent{150, false});
    // Two route changes, ending on the page the test began on.
    click("home.rail.setup");
    click("home.rail.fileManager");
    // Shows that the dispatches took effect. Otherwise the checks below could pass because nothing
    // had happened at all.
    ASSERT_EQ(state().editorState->zoomPercent, 150);

    waitOneInterval();
    EXPECT_FALSE(unsaved());
    EXPECT_EQ(context().autoBackup().backupsStarted(), 0);
    EXPECT_FALSE(fs::exists(backupFile()));
}

TEST_F(BackupTest, OneElementMoveMarksTheShowUnsavedAndABackupFollows600sLater)
{
    ASSERT_FALSE(unsaved());
    // Taken before the change, so that the wait below can be measured from the move itself.
    const milliseconds movedAt = m_clock.elapsed();
    store().dispatch(
        UpdateElementProperties{{ElementRef::fromSingle(std::string(kTextElementPrefix) + "0")},
                                "slide-0",
                                ElementProperty::xPos,
                                ElementPropertyValue::text("250")});
    EXPECT_TRUE(unsaved());
    // Read straight after the dispatch, with no event loop turn between, so the file must be up to
    // date by the time dispatch returns. The comparison is with the whole content, with no line
    // break at the end.
    std::ifstream status(context().autoBackup().statusFile());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(status), {}), "unsavedChanges=true");

    // Stops 1 ms short of the interval, less any time already gone since the move. If none has
    // passed, this advances 599999 ms, and the next step reaches exactly 600000.
    m_clock.advance(seconds(600) - milliseconds(1) - (m_clock.elapsed() - movedAt));
    EXPECT_EQ(context().autoBackup().backupsStarted(), 0);
    m_clock.advance(milliseconds(1));
    EXPECT_EQ(context().autoBackup().backupsStarted(), 1);
    const QFuture<void> idle = storage().whenIdle();
    // Starting a backup is seen at once, but its file appears only when the storage has finished,
    // so both are awaited.
    ASSERT_TRUE(eventually([&] { return idle.isFinished() && fs::exists(backupFile()); }));

    const ShowfileValidationResult validation =
        waitForResult(storage().validateShowfile(backupFile()));
    EXPECT_TRUE(validation.isValid);
    // Backing up is not saving.
    EXPECT_TRUE(unsaved());
    EXPECT_EQ(state().fileState->currentFilePath, (folder() / "Gala.tavrel").string());
}

// Once the work a backup holds is saved, or other work is opened or started, a crash before the
// next backup must offer nothing: through the file manager's buttons, as the user does it.
TEST_F(BackupTest, SavingOpeningOrANewShowInTheWindowLeavesNoOlderBackupToOffer)
{
    writeShowFile(folder() / "Spring Gala.tavrel");
    const ElementRef text = ElementRef::fromSingle(std::string(kTextElementPrefix) + "0");
    struct Row
    {
        const char *name;
        std::function<void()> act;
    };
    // The rows run in order on one window. "New" must stay last: it leaves no slides, and each
    // round begins by moving an element on "slide-0".
    const std::vector<Row> rows{
        {"Save",
         [&] {
             click("fileManager.save");
             ASSERT_TRUE(eventuallyAdvancing([&] { return noticeText() == "Show Saved"; }));
             dismissNotices();
         }},
        {"Open", [&] { openThroughTheWindow(folder() / "Spring Gala.tavrel"); }},
        {"New",
         [&] {
             click("fileManager.new");
             ASSERT_TRUE(eventually([&] { return shown("dialog.alert") != nullptr; }));
             pressAlertButton("Yes");
             ASSERT_TRUE(eventuallyAdvancing([&] { return state().slidesState->slides.empty(); }));
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        store().dispatch(UpdateElementProperties{
            {text}, "slide-0", ElementProperty::xPos, ElementPropertyValue::text("300")});
        // Each action needs a backup to get rid of, so one is made and confirmed on disk before
        // the action runs.
        waitOneInterval();
        ASSERT_TRUE(fs::exists(backupFile()));
        click("home.rail.fileManager");

        row.act();
        // Removing the backup may still be under way when the action's own wait ends, so the
        // storage is left to finish before the manifest is read.
        const QFuture<void> idle = storage().whenIdle();
        ASSERT_TRUE(eventually([&] { return idle.isFinished(); }));
        EXPECT_FALSE(waitForResult(storage().getBackupFileManifest()).has_value());
    }
}

// What the program does on a termination signal, with the window's own backup writer: the
// changes no backup holds yet are written first, then it ends; a write that hangs is given up
// after the bound.
TEST_F(BackupTest, ATerminationSignalWritesTheUnbackedChangesFirstAndWaitsOnlySoLong)
{
    // Keeps every exit code in order, so comparing with a one-element list checks the code and
    // also that the exit ran exactly once.
    struct Ended
    {
        std::vector<int> quits;
        std::vector<int> abandons;
    };
    // The callbacks hold a reference to ended, so it must outlive any exit that is still to come.
    // Each block below therefore waits for its outcome before its own Ended goes out of scope.
    const auto endNow = [&](Ended &ended) {
        SignalExit exit;
        exit.quit = [&ended](int code) { ended.quits.push_back(code); };
        exit.abandon = [&ended](int code) { ended.abandons.push_back(code); };
        endAfterBackup(context().autoBackup(), m_clock, SIGTERM, kSignalBackupBound,
                       std::move(exit));
    };
    const ElementRef text = ElementRef::fromSingle(std::string(kTextElementPrefix) + "0");
    const auto moveText = [&](const char *x) {
        store().dispatch(UpdateElementProperties{
            {text}, "slide-0", ElementProperty::xPos, ElementPropertyValue::text(x)});
    };

    {
        SCOPED_TRACE("nothing changed: it ends at once, with no backup");
        Ended ended;
        endNow(ended);
        // No events are run after endNow, so the exit must have happened inside the call. The code
        // is the shell's convention of 128 plus the signal number: 143 where SIGTERM is 15.
        EXPECT_EQ(ended.quits, std::vector<int>{128 + SIGTERM});
        EXPECT_EQ(context().autoBackup().backupsStarted(), 0);
    }
    {
        SCOPED_TRACE("a change: backed up, then it ends");
        moveText("250");
        Ended ended;
        endNow(ended);
        // The backup starts within the call, while the exit comes only after the write has
        // finished and is therefore polled for.
        EXPECT_EQ(context().autoBackup().backupsStarted(), 1);
        ASSERT_TRUE(eventually([&] { return !ended.quits.empty(); }));
        EXPECT_EQ(ended.quits, std::vector<int>{128 + SIGTERM});
        EXPECT_TRUE(ended.abandons.empty());
        const ShowfileValidationResult validation =
            waitForResult(storage().validateShowfile(backupFile()));
        ASSERT_TRUE(validation.isValid);
        // Writing a backup does not clear the unsaved mark, even on the way out.
        EXPECT_TRUE(unsaved());
        EXPECT_FALSE(context().autoBackup().isPeriodicBackupRunning());
    }
    {
        SCOPED_TRACE("a change a backup holds already: it ends at once");
        moveText("260");
        // Lets the periodic backup pick up the change, so that nothing is left to write when the
        // signal comes.
        waitOneInterval();
        drainEvents();
        // Earlier blocks have made backups too, so the count is compared with this value and not
        // with a fixed number.
        const int written = context().autoBackup().backupsStarted();
        Ended ended;
        endNow(ended);
        EXPECT_EQ(ended.quits, std::vector<int>{128 + SIGTERM});
        EXPECT_EQ(context().autoBackup().backupsStarted(), written);
    }
    {
        SCOPED_TRACE("a backup that does not finish: given up after the bound");
        // A promise that is started but not finished gives a future that stays pending, which
        // stands for a write that hangs. The test ends it by hand further down.
        QPromise<FileWriteResult> hanging;
        hanging.start();
        context().autoBackup().setBackupWriter([&] { return hanging.future(); });
        moveText("270");
        Ended ended;
        endNow(ended);
        // Tests both sides of the bound: 1 ms before it nothing has been abandoned, and the next
        // millisecond brings the exit.
        m_clock.advance(kSignalBackupBound - milliseconds(1));
        drainEvents();
        EXPECT_TRUE(ended.abandons.empty());
        m_clock.advance(milliseconds(1));
        // Giving up goes through abandon instead of quit, so the two endings can be told apart.
        EXPECT_EQ(ended.abandons, std::vector<int>{128 + SIGTERM});
        EXPECT_TRUE(ended.quits.empty());
        // Its end later changes nothing.
        hanging.addResult(FileWriteResult{true, ""});
        hanging.finish();
        drainEvents();
        EXPECT_TRUE(ended.quits.empty());
    }
}

} // namespace
} // namespace tavrel::testing
