/*
 * Runs the close flow from the request to the closed window: the question about unsaved changes,
 * the save, the busy dialog, the shut-down steps and at last the callback that closes the window.
 * closeAction() makes a request whose callback notes how often, when and in what backup state the
 * window closed. The tests dispatch it, answer the alert beforehand through a queue or later while
 * it is open, and drive the store until no task is pending. The outcome is then read from the
 * recorded dialogs, notices, errors and the stored status.
 */
#include "app/effects/close/application_close.h"
#include "app/effects/dialogs/service_dialogs.h"
#include "app/effects/file/showfile_actions.h"
#include "showfile_test_support.h"
#include "support/wait_until.h"

#include <QPromise>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace tavrel::testing {
namespace {

// These numbers are what the alert gives back as its answer. An alert dismissed without a button
// gives std::nullopt instead, so 0 still means that cancel was pressed.
enum Button { cancel = 0, dontSave = 1, save = 2 };

// The close flow with the real store, storage and backup; the shut-down hooks are promises the
// test finishes, or finish at once.
class ApplicationCloseTest : public ShowfileFlowTest
{
protected:
    void SetUp() override
    {
        ShowfileFlowTest::SetUp();
        // Adding the box is itself a change, so each test begins with unsaved changes and the flow
        // asks, unless the test clears the flag first.
        addSlideWithBox();
    }

    // The time and the backup state are taken inside the callback because they must show the
    // moment of closing, not what is left after the test has driven everything to its end. The
    // callback holds this, so the action must not outlive the fixture.
    AsyncAction closeAction()
    {
        return handleApplicationClose([this] {
            ++windowClosed;
            closedAt = clock.elapsed();
            backupRunningAtClose = autoBackup().isPeriodicBackupRunning();
            if (windowClosedHook)
                windowClosedHook();
        });
    }

    // What the user saw, in order: alert titles, busy messages and notices.
    std::vector<std::string> alertTitles() const
    {
        std::vector<std::string> titles;
        for (const ShownAlert &alert : window.dialogs.alerts)
            titles.push_back(alert.content.title.empty() ? alert.content.text
                                                         : alert.content.title);
        return titles;
    }
    std::vector<std::string> waitingMessages() const
    {
        std::vector<std::string> messages;
        for (const WaitingDialogRecord &record : *window.waitingDialogs.records)
            messages.push_back(record.message);
        return messages;
    }

    int windowClosed = 0;
    milliseconds closedAt{0};
    // Starts as true so that a callback that never ran cannot pass for backups that had stopped.
    bool backupRunningAtClose = true;
    std::function<void()> windowClosedHook;
};

TEST_F(ApplicationCloseTest, WithoutUnsavedChangesItShutsDownForThreeSecondsAndCloses)
{
    autoBackup().setUnsavedChangesStatus(false);
    int logClosed = 0;
    int discoveryStopped = 0;
    closeLoggingHook = [&] {
        ++logClosed;
        return QtFuture::makeReadyFuture();
    };
    stopDiscoveryHook = [&] {
        ++discoveryStopped;
        return QtFuture::makeReadyFuture();
    };
    store().dispatch(closeAction());
    // Both steps have been started by the time dispatch() returns, before the clock has moved at
    // all.
    EXPECT_EQ(logClosed, 1);
    EXPECT_EQ(discoveryStopped, 1);
    ASSERT_TRUE(drive([&] { return store().tasks().pendingCount() == 0; }));

    EXPECT_TRUE(window.dialogs.alerts.empty());
    ASSERT_EQ(waitingMessages(), std::vector<std::string>{"Shutting down"});
    const WaitingDialogRecord &busy = window.waitingDialogs.record(0);
    ASSERT_TRUE(busy.subMessage);
    // Which message is shown is left open; it only has to come from the list.
    EXPECT_NE(std::find(kShutdownWaitingMessages.begin(), kShutdownWaitingMessages.end(),
                        *busy.subMessage),
              kShutdownWaitingMessages.end());
    // Both hooks finish at once, so the three seconds are a minimum the flow keeps by itself and
    // not the time the work took.
    EXPECT_GE(*busy.closedAt - busy.openedAt, 3000ms);
    EXPECT_EQ(windowClosed, 1);
    EXPECT_GE(closedAt, *busy.closedAt);
}

TEST_F(ApplicationCloseTest, UnsavedChangesAskAndTheAnswerDecides)
{
    struct Case
    {
        const char *name;
        std::optional<int> answer;
        int closes;
    };
    for (const Case &c : {Case{"cancel", cancel, 0}, Case{"dismissed", std::nullopt, 0},
                          Case{"don't save", dontSave, 1}}) {
        SCOPED_TRACE(c.name);
        // The three cases share one fixture, so the count has to start again for each. The
        // recorded dialogs are not reset and add up over the cases.
        windowClosed = 0;
        window.dialogs.queueAlertAnswer(c.answer);
        dispatchAndDrive(closeAction());
        EXPECT_EQ(windowClosed, c.closes);
        EXPECT_EQ(window.dialogs.alerts.back().content.title, "Close Orvant");
        // A show never saved has no name yet.
        EXPECT_EQ(window.dialogs.alerts.back().content.text,
                  "Do you want to save changes to Untitled?");
    }
    // One busy dialog over all three cases: only "don't save" went on to shut down, while
    // cancelling and dismissing opened none.
    EXPECT_EQ(waitingMessages(), std::vector<std::string>{"Shutting down"});
    // "Don't Save" keeps the flag: the next start offers the backup.
    EXPECT_EQ(statusText(), "unsavedChanges=true");
}

TEST_F(ApplicationCloseTest, SaveWritesTheShowFileThenCloses)
{
    window.filePanels.queueSavePath((scratch() / "Gala").string());
    // This first save gives the show its file and the name Gala. Moving the box afterwards makes
    // it unsaved again, otherwise the close would have nothing to ask.
    ASSERT_TRUE(run(saveShowfileAs(store())));
    moveBox(300);
    window.dialogs.queueAlertAnswer(save);
    dispatchAndDrive(closeAction());

    EXPECT_EQ(window.dialogs.alerts.back().content.text, "Do you want to save changes to Gala?");
    // The first "Saving..." and the first "Show Saved" belong to the save above, the second of
    // each to the save inside the close flow.
    EXPECT_EQ(waitingMessages(),
              (std::vector<std::string>{"Saving...", "Saving...", "Shutting down"}));
    EXPECT_EQ(window.notices.messages(), (std::vector<std::string>{"Show Saved", "Show Saved"}));
    EXPECT_EQ(windowClosed, 1);
    EXPECT_EQ(statusText(), "unsavedChanges=false");
}

TEST_F(ApplicationCloseTest, ASaveThatDoesNotHappenKeepsTheWindowOpen)
{
    window.dialogs.queueAlertAnswer(save);
    // The show has no file: the save panel, cancelled.
    dispatchAndDrive(closeAction());

    EXPECT_EQ(windowClosed, 0);
    ASSERT_EQ(window.notices.shown.size(), 1u);
    EXPECT_EQ(window.notices.shown[0].notice.message,
              "Uh oh, an error occurred saving the file. Please try again");
    EXPECT_EQ(window.notices.shown[0].notice.kind, NoticeKind::error);
    // The flow ended before any busy dialog was opened, neither for saving nor for shutting down,
    // and the periodic backup goes on because the window stays.
    EXPECT_TRUE(window.waitingDialogs.records->empty());
    EXPECT_EQ(statusText(), "unsavedChanges=true");
    EXPECT_TRUE(autoBackup().isPeriodicBackupRunning());

    // The flow is over, so the next request asks again.
    window.dialogs.queueAlertAnswer(cancel);
    dispatchAndDrive(closeAction());
    EXPECT_EQ(window.dialogs.alerts.size(), 2u);
}

TEST_F(ApplicationCloseTest, ASecondCloseRequestWhileTheFlowRunsDoesNothing)
{
    // No answer is queued, so the alert stays open and the flow waits in it while the next
    // requests arrive.
    store().dispatch(closeAction());
    ASSERT_EQ(window.dialogs.openAlertCount(), 1u);
    store().dispatch(closeAction());
    store().dispatch(closeAction());
    EXPECT_EQ(window.dialogs.alerts.size(), 1u);

    ASSERT_TRUE(window.dialogs.answerOpenAlert(dontSave));
    // During "Shutting down" too.
    store().dispatch(closeAction());
    ASSERT_TRUE(drive([&] { return store().tasks().pendingCount() == 0; }));
    // Three extra requests were sent, two during the alert and one during the shut-down, and none
    // left a second alert, busy dialog or close.
    EXPECT_EQ(window.dialogs.alerts.size(), 1u);
    EXPECT_EQ(waitingMessages(), std::vector<std::string>{"Shutting down"});
    EXPECT_EQ(windowClosed, 1);
}

// The window goes only after the backups have stopped and every queued write has finished.
TEST_F(ApplicationCloseTest, BackupsStopAndTheStorageQueueDrainsBeforeTheWindowCloses)
{
    moveBox(300);
    QPromise<void> discovery;
    // Started but not finished, the promise keeps the shut-down waiting for as long as the test
    // wants.
    discovery.start();
    stopDiscoveryHook = [&] { return discovery.future(); };
    window.dialogs.queueAlertAnswer(dontSave);
    store().dispatch(closeAction());
    // A backup falls due while the device search is still ending.
    clock.advance(600s);
    // The periodic backup still starts here, so the flow has not stopped it while a shut-down step
    // is unfinished. Its write is what the window must later wait for.
    ASSERT_EQ(autoBackup().backupsStarted(), 1);

    // Something long is queued on the storage behind it.
    StorageQueueHold hold(storage(), scratch());
    bool queueReleasedAtClose = false;
    // Read in the callback itself: a window that closed before the release would record false
    // here.
    windowClosedHook = [&] { queueReleasedAtClose = hold.isReleased(); };

    discovery.finish();
    // Twenty turns move the clock by 20 s, far beyond the three-second minimum, and give real
    // events up to 5 ms each. If the window is still open after that, it is the held storage queue
    // it waits for and not the time.
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        clock.advance(1000ms);
    }
    EXPECT_EQ(windowClosed, 0);
    EXPECT_FALSE(autoBackup().isPeriodicBackupRunning());

    hold.release();
    ASSERT_TRUE(drive([&] { return store().tasks().pendingCount() == 0; }));
    EXPECT_EQ(windowClosed, 1);
    EXPECT_TRUE(queueReleasedAtClose);
    EXPECT_FALSE(backupRunningAtClose);
    // The backup that was started during the close has been written completely, not cut off by it.
    EXPECT_TRUE(awaitFuture(storage().validateShowfile(backupFile())).isValid);
    // Twice the time after which the first backup came passes without a second one.
    clock.advance(1200s);
    EXPECT_EQ(autoBackup().backupsStarted(), 1);
}

TEST_F(ApplicationCloseTest, AFailingShutDownStepReachesTheCallerAfterTheBusyDialog)
{
    autoBackup().setUnsavedChangesStatus(false);
    QPromise<void> discovery;
    discovery.start();
    closeLoggingHook = [] {
        return QtFuture::makeExceptionalFuture(
            std::make_exception_ptr(std::logic_error("logging was never initialised")));
    };
    stopDiscoveryHook = [&] { return discovery.future(); };
    store().dispatch(closeAction());
    // Five seconds are past the minimum for the busy dialog, so only the unfinished discovery step
    // can still hold the flow.
    clock.advance(5000ms);
    // Both steps are waited for, the failing one and the one still running.
    EXPECT_EQ(store().tasks().pendingCount(), 1u);
    discovery.finish();
    ASSERT_TRUE(drive([&] { return store().tasks().pendingCount() == 0; }));

    EXPECT_EQ(windowClosed, 0);
    ASSERT_EQ(errors.entries.size(), 1u);
    EXPECT_EQ(errors.entries[0].first, "handleApplicationClose");
    EXPECT_NE(errors.entries[0].second.find("logging was never initialised"), std::string::npos);
    // The error is passed on only after the dialog has been closed, so a failed step does not
    // leave it on the screen.
    ASSERT_TRUE(window.waitingDialogs.record(0).closedAt);
    EXPECT_GE(*window.waitingDialogs.record(0).closedAt, 3000ms);
    EXPECT_TRUE(window.stack.names().empty());

    // The window stays, and a later request starts the flow again.
    closeLoggingHook = {};
    dispatchAndDrive(closeAction());
    EXPECT_EQ(windowClosed, 1);
}

} // namespace
} // namespace tavrel::testing
