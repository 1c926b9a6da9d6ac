/*
 * Opens the waiting and progress dialogs in a test window and checks their size, texts, bar and
 * the moment they close. Time comes from a fake clock and progress from a QPromise that the test
 * feeds by hand, so a test decides both when the feed ends and when the minimum display time is
 * over. Changes from the feed arrive through the event loop, which is why expectations follow
 * drainEvents or eventually. A dialog counts as gone when its card can no longer be found under
 * the host and, for progress, when its future has finished.
 */
#include "app/services/qt_waiting_dialogs.h"
#include "core/async/background_work.h"
#include "services_test_support.h"

#include <QLabel>
#include <QProgressBar>
#include <QPromise>

#include <stdexcept>

namespace tavrel::testing {
namespace {

// The host, window and clock come from WindowTest, so its SetUp has to run before the host is
// handed to the dialogs.
class WaitingDialogsTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        waiting.setHost(host);
        feed.start();
    }

    // Moves the fake clock on to `at` after the dialog opened and runs what that set off.
    void advanceTo(std::chrono::milliseconds at)
    {
        // The argument is measured against the clock's whole elapsed time, so a test that opens a
        // dialog later adds its opening time. With the clock at 2000 ms, advanceTo(8000ms) moves
        // it by 6000 ms.
        clock.advance(at - clock.elapsed());
        drainEvents();
    }

    // Two seconds is the least time a progress dialog stays open; the closing times expected below
    // follow from it.
    QtWaitingDialogs waiting{clock, 2s};
    QPromise<void> feed;
};

TEST_F(WaitingDialogsTest, BusyDialogIsTallerWithASubMessageAndCannotBeDismissed)
{
    struct Case
    {
        std::optional<std::string> subMessage;
        int height;
    };
    // The loop opens a second dialog on the same host, so each pass must end with the first one's
    // card gone.
    for (const Case &row : {Case{std::nullopt, 100}, Case{"Writing media", 140}}) {
        SCOPED_TRACE(row.height);
        std::unique_ptr<OpenDialog> busy =
            waiting.openGeneralWaitingDialog("Saving...", row.subMessage);
        ASSERT_TRUE(busy);
        QWidget *card = shown(host, "dialog.waiting");
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->size(), QSize(400, row.height));
        EXPECT_EQ(shown<QLabel>(card, "dialog.waiting.message")->text(), "Saving...");
        auto *sub = shown<QLabel>(card, "dialog.waiting.subMessage");
        // Without a sub-message the label must be absent, not merely empty.
        EXPECT_EQ(sub != nullptr, row.subMessage.has_value());
        if (sub) {
            EXPECT_EQ(sub->text().toStdString(), *row.subMessage);
        }
        auto *bar = shown<QProgressBar>(card, "dialog.waiting.progress");
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->maximum(), 0); // indeterminate

        // A click near the window's corner, outside the card, and Escape are the two usual ways to
        // dismiss a dialog; neither may close this one.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        drainEvents();
        EXPECT_TRUE(busy->isOpen());

        // Only the handle closes the busy dialog, and the card leaves once events have run.
        busy->close();
        drainEvents();
        EXPECT_FALSE(busy->isOpen());
        EXPECT_EQ(shown(host, "dialog.waiting"), nullptr);
    }
}

TEST_F(WaitingDialogsTest, ProgressDialogShowsTheFeedsLastUpdate)
{
    QFuture<void> closed = waiting.showStreamProgressDialog(feed.future(), "0 of 10 photos");
    QWidget *card = shown(host, "dialog.progress");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->size(), QSize(400, 140));
    EXPECT_EQ(shown<QLabel>(card, "dialog.progress.message")->text(), "Processing photos...");
    auto *sub = shown<QLabel>(card, "dialog.progress.subMessage");
    auto *bar = shown<QProgressBar>(card, "dialog.progress.bar");
    ASSERT_TRUE(sub && bar);
    EXPECT_EQ(sub->text(), "0 of 10 photos");
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->maximum(), 100);

    feed.setProgressValueAndText(50, "5 of 10 photos");
    // The text is read only after the bar has moved, since one update carries both.
    ASSERT_TRUE(eventually([&] { return bar->value() == 50; }));
    EXPECT_EQ(sub->text(), "5 of 10 photos");

    feed.finish();
    // The feed ended at 0 ms, so the dialog waits for the 2 s minimum before its future finishes.
    advanceTo(2s);
    EXPECT_TRUE(eventually([&] { return closed.isFinished(); }));
}

// 200 steps: several share a percentage, and each still shows its own text.
TEST_F(WaitingDialogsTest, ProgressDialogScalesAFeedWithItsOwnRange)
{
    // Set before the dialog watches the feed, which then starts from it (the feed reports steps
    // closer together than 40 ms only at its end).
    feed.setProgressRange(0, 200);
    feed.setProgressValueAndText(100, "100 of 200");
    QFuture<void> closed = waiting.showStreamProgressDialog(feed.future(), "0 of 200");
    QWidget *card = shown(host, "dialog.progress");
    ASSERT_NE(card, nullptr);
    auto *sub = shown<QLabel>(card, "dialog.progress.subMessage");
    auto *bar = shown<QProgressBar>(card, "dialog.progress.bar");
    ASSERT_TRUE(sub && bar);
    ASSERT_TRUE(eventually([&] { return sub->text() == "100 of 200"; }));
    // The bar keeps its scale of 0 to 100, so step 100 of 200 shows as 50.
    EXPECT_EQ(bar->value(), 50);

    // Steps 199 and 200 come close together; the last one must still be shown even though the feed
    // has already finished.
    feed.setProgressValueAndText(199, "199 of 200");
    feed.setProgressValueAndText(200, "200 of 200");
    feed.finish();
    ASSERT_TRUE(eventually([&] { return sub->text() == "200 of 200"; }));
    EXPECT_EQ(bar->value(), 100);
    advanceTo(2s);
    EXPECT_TRUE(eventually([&] { return closed.isFinished(); }));
}

TEST_F(WaitingDialogsTest, ProgressDialogClosesAtTheLaterOfFeedEndAndMinimumTime)
{
    struct Case
    {
        std::chrono::milliseconds feedEnds;
        std::chrono::milliseconds closes;
    };
    // The first feed ends before the 2 s minimum and the dialog stays until 2000 ms; the second
    // ends at 6000 ms, long past the minimum, and the dialog closes right then.
    for (const Case &row : {Case{500ms, 2000ms}, Case{6000ms, 6000ms}}) {
        SCOPED_TRACE(row.feedEnds.count());
        QPromise<void> rowFeed;
        rowFeed.start();
        // The clock runs on from row to row, so every time in the row is taken relative to this.
        const std::chrono::milliseconds opened = clock.elapsed();
        QFuture<void> closed = waiting.showStreamProgressDialog(rowFeed.future(), "");
        ASSERT_NE(shown(host, "dialog.progress"), nullptr);

        advanceTo(opened + row.feedEnds);
        rowFeed.finish();
        drainEvents();
        if (row.closes > row.feedEnds) {
            EXPECT_FALSE(closed.isFinished());
            // One millisecond before the minimum the dialog must still stand, which pins the
            // closing time exactly.
            advanceTo(opened + row.closes - 1ms);
            EXPECT_FALSE(closed.isFinished());
            EXPECT_NE(shown(host, "dialog.progress"), nullptr);
            advanceTo(opened + row.closes);
        }
        ASSERT_TRUE(eventually([&] { return closed.isFinished(); }));
        // Waiting for the future must not have moved the fake clock, so the elapsed time is the
        // closing time itself.
        EXPECT_EQ(clock.elapsed() - opened, row.closes);
        drainEvents();
        EXPECT_EQ(shown(host, "dialog.progress"), nullptr);
        // A timer left running would act on a dialog that is already gone.
        EXPECT_EQ(clock.activeTimerCount(), 0u);
    }
}

TEST_F(WaitingDialogsTest, AFailingFeedClosesTheProgressDialogAtOnceAndIsLogged)
{
    QFuture<void> closed = waiting.showStreamProgressDialog(feed.future(), "0 of 3 photos");
    advanceTo(1s);
    // The exception is stored in the promise first; finish then ends the feed as failed.
    feed.setException(std::make_exception_ptr(std::runtime_error("headshot 2 is unreadable")));
    feed.finish();

    ASSERT_TRUE(eventually([&] { return closed.isFinished(); }));
    // The clock still stands at 1 s, so a failure does not wait out the 2 s minimum.
    EXPECT_EQ(clock.elapsed(), 1000ms);
    // The dialog's own future finishes normally: the error goes to the log and not to whoever
    // waits for the dialog.
    EXPECT_NO_THROW(waitForResult(closed));
    drainEvents();
    EXPECT_EQ(shown(host, "dialog.progress"), nullptr);
    // The minimum timer went with the dialog, so it closes nothing later.
    EXPECT_EQ(clock.activeTimerCount(), 0u);
    // This goes past the 2 s mark at which the minimum time would have ended.
    advanceTo(3s);
    EXPECT_EQ(host->cardCount(), 0);

    const std::string log = logText();
    EXPECT_NE(log.find("[SEVERE]"), std::string::npos) << log;
    EXPECT_NE(log.find("[GENERAL]"), std::string::npos) << log;
    EXPECT_NE(log.find("headshot 2 is unreadable"), std::string::npos) << log;
}

} // namespace
} // namespace tavrel::testing
