/*
 * Checks the busy dialog, which wraps an operation, stays up until both the operation and a
 * minimum time have ended, then closes itself and passes on the value or the error. The fixture's
 * window services are scripted: they record the dialogs with their closing times and give queued
 * answers to alerts. Most tests start a task on the store, move a fake clock and compare the
 * task's outcome with those records. The rest check the content of the alerts, what each button
 * means and the set of shutdown messages.
 */
#include "app/effects/app_store.h"
#include "app/effects/async/waiting_dialog.h"
#include "app/effects/dialogs/service_dialogs.h"
#include "core/async/delay.h"
#include "showfile_test_support.h"
#include "support/wait_until.h"

#include <QPromise>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace tavrel::testing {
namespace {

// An operation that ends after `after` on the clock: with `value`, or failing.
Task<int> operationOf(Clock &clock, milliseconds after, std::optional<int> value)
{
    // Both endings come after the delay, so a failure also has an exact time on the clock. The
    // coroutine keeps a reference to the clock, which must therefore outlive the task.
    co_await delay(clock, after);
    if (!value)
        throw std::runtime_error("the operation failed");
    co_return *value;
}

class WaitingDialogTest : public ::testing::Test
{
protected:
    WaitingDialogTest()
    {
        AppStoreServices services = servicesWith(clock);
        // The scripted services have to be installed before the store is made, because the
        // services are moved into it on the next line.
        window.install(services);
        app = makeAppStore(std::move(services));
    }

    // Starts the task; the outcome is filled when it ends.
    template <class T> std::shared_ptr<TaskOutcome<T>> start(Task<T> task)
    {
        // Shared between the test and the running task, so it stays valid for whichever of the two
        // lasts longer.
        auto outcome = std::make_shared<TaskOutcome<T>>();
        // The error handler is empty because captureOutcome already puts a failure into the
        // outcome, where the tests read it.
        captureOutcome(std::move(task), outcome)
            .start([](std::exception_ptr) {}, &app.store->tasks());
        return outcome;
    }

    // Declared in the order of use: the window services refer to the clock, and the store uses
    // both, so the store is destroyed first.
    FakeClock clock;
    ScriptedServices window{clock};
    AppStore app;
};

TEST_F(WaitingDialogTest, StaysUpForTheLaterOfTheOperationAndTheMinimumTime)
{
    struct Case
    {
        const char *name;
        milliseconds operation;
        milliseconds minimum;
        std::optional<int> value; // nullopt: the operation fails
        milliseconds closedAt;
    };
    // The closing time is the larger of the two durations: 100 and 2000 give 2000, while 5000 and
    // 2000 give 5000. A failure is held back in the same way, so an error after 500 does not show
    // until 3000.
    const std::vector<Case> cases{
        {"quick operation", 100ms, 2000ms, 7, 2000ms},
        {"failure held until the minimum", 500ms, 3000ms, std::nullopt, 3000ms},
        {"slow operation", 5000ms, 2000ms, 7, 5000ms},
        {"no minimum", 300ms, 0ms, 7, 300ms},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The clock and the records run on through all cases, so times and indexes are taken
        // relative to here. The second case begins at 2000 and its dialog closes at 5000.
        const milliseconds begin = clock.elapsed();
        const std::size_t index = window.waitingDialogs.records->size();
        Task<int> operation = operationOf(clock, c.operation, c.value);
        auto outcome = start(
            showGeneralWaitingDialog(*app.store, std::move(operation), "Saving...", c.minimum));
        // The dialog must be up before the clock moves, even for a quick operation.
        ASSERT_EQ(window.waitingDialogs.records->size(), index + 1);
        EXPECT_EQ(window.stack.names(), std::vector<std::string>{"waiting:Saving..."});

        // One millisecond early nothing may have ended; the next one must both close the dialog
        // and complete the task. Together the two steps fix the closing time exactly.
        clock.advance(c.closedAt - 1ms);
        EXPECT_FALSE(outcome->done);
        EXPECT_FALSE(window.waitingDialogs.record(index).closedAt);
        clock.advance(1ms);
        ASSERT_TRUE(outcome->done);
        EXPECT_EQ(window.waitingDialogs.record(index).closedAt, begin + c.closedAt);
        EXPECT_EQ(window.waitingDialogs.record(index).closeCalls, 1);
        EXPECT_TRUE(window.stack.names().empty());
        if (c.value) {
            EXPECT_EQ(outcome->value, c.value);
        } else {
            ASSERT_TRUE(outcome->error);
            EXPECT_THROW(std::rethrow_exception(outcome->error), std::runtime_error);
        }
    }
}

TEST_F(WaitingDialogTest, AFutureOperationWithASubMessage)
{
    QPromise<std::string> promise;
    promise.start();
    auto outcome =
        start(showGeneralWaitingDialog(*app.store, promise.future(), "Shutting down", 3000ms,
                                       std::string("Sending the timesheets...")));
    EXPECT_EQ(window.waitingDialogs.record(0).subMessage, "Sending the timesheets...");
    // The minimum of 3000 is over by now, so only the unfinished future keeps the dialog open.
    clock.advance(4000ms);
    EXPECT_FALSE(outcome->done);
    promise.addResult(std::string("closed"));
    promise.finish();
    // The result of a future may reach the task some time after finish(), so the test waits for
    // it. The fake clock stands still meanwhile, which is why the closing time is exactly 4000.
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_EQ(outcome->value, "closed");
    EXPECT_EQ(window.waitingDialogs.record(0).closedAt, 4000ms);
}

// Another dialog shown above the busy dialog stays: the busy dialog closes itself, not the top.
TEST_F(WaitingDialogTest, ClosesTheDialogItOpenedWhileAnotherIsOnTop)
{
    Task<int> operation = operationOf(clock, 1000ms, 3);
    auto outcome =
        start(showGeneralWaitingDialog(*app.store, std::move(operation), "Loading...", 2000ms));
    // Opened straight through the service while the busy dialog is up, so it lies on top of the
    // stack. Closing whatever is on top would remove this one and leave "Loading..." behind.
    const std::unique_ptr<OpenDialog> above =
        window.waitingDialogs.openGeneralWaitingDialog("Processing photos...", std::nullopt);
    clock.advance(2000ms);
    ASSERT_TRUE(outcome->done);
    EXPECT_EQ(window.stack.names(), std::vector<std::string>{"waiting:Processing photos..."});
    EXPECT_TRUE(above->isOpen());
    EXPECT_TRUE(window.waitingDialogs.record(0).closedAt);
}

TEST_F(WaitingDialogTest, WithoutAHostItStillWaitsAndGivesTheResult)
{
    // This store gets no window services. The operation ends at 100, yet the result still comes at
    // 2000, so callers see the same timing with or without a dialog.
    FakeClock bareClock;
    AppStore bare = makeAppStore(servicesWith(bareClock));
    Task<int> operation = operationOf(bareClock, 100ms, 5);
    auto outcome = std::make_shared<TaskOutcome<int>>();
    captureOutcome(showGeneralWaitingDialog(*bare.store, std::move(operation), "Saving...", 2000ms),
                   outcome)
        .start([](std::exception_ptr) {}, &bare.store->tasks());
    bareClock.advance(1999ms);
    EXPECT_FALSE(outcome->done);
    bareClock.advance(1ms);
    EXPECT_EQ(outcome->value, 5);
}

TEST(ServiceDialogTexts, AlertsAreBuiltWithTheirExactTextsAndButtons)
{
    const std::string lost = "Any unsaved changes will be lost. Are you sure you want to continue?";
    struct Case
    {
        AlertContent content;
        std::string title;
        std::string text;
        std::vector<std::string> buttons;
        // True only for starting a new show; the other alerts cannot be dismissed by clicking
        // beside them and need a button.
        bool dismissible;
    };
    const std::vector<Case> cases{
        {unsavedChangesAlert(), "Open Show File", lost, {"No", "Yes"}, false},
        {startNewShowAlert(), "Start New Show", lost, {"No", "Yes"}, true},
        {fileSaveErrorAlert(),
         "",
         "Uh oh, an error occured whilst saving the file. Please try again.",
         {"Okay"},
         false},
        {shutdownConfirmationAlert("Gala"),
         "Close Orvant",
         "Do you want to save changes to Gala?",
         {"Cancel", "Don't Save", "Save"},
         false},
        {showRecoveredAlert("Gala"),
         "Gala recovered",
         "Please select a location to save the file too.",
         {"Select"},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title + c.text);
        EXPECT_EQ(c.content.title, c.title);
        EXPECT_EQ(c.content.text, c.text);
        EXPECT_EQ(c.content.buttons, c.buttons);
        EXPECT_EQ(c.content.barrierDismissible, c.dismissible);
    }
    // The results follow the position of the buttons in the shutdown alert: Cancel, Don't Save,
    // Save. Reordering the buttons means changing this mapping too. No button pressed stays
    // nullopt and is not turned into a cancel.
    EXPECT_EQ(shutdownConfirmationResult(0), ShutdownConfirmationDialogResult::cancel);
    EXPECT_EQ(shutdownConfirmationResult(1), ShutdownConfirmationDialogResult::dontSave);
    EXPECT_EQ(shutdownConfirmationResult(2), ShutdownConfirmationDialogResult::saveChanges);
    EXPECT_EQ(shutdownConfirmationResult(std::nullopt), std::nullopt);
}

TEST_F(WaitingDialogTest, TheUnsavedChangesQuestionIsTrueOnlyForYes)
{
    struct Case
    {
        std::optional<int> pressed;
        bool answer;
    };
    for (const Case c : {Case{1, true}, Case{0, false}, Case{std::nullopt, false}}) {
        // The answer is queued before the dialog starts, so the task ends at once. Yes is index 1
        // in the alert's buttons; No and closing without an answer both give false.
        window.dialogs.queueAlertAnswer(c.pressed);
        auto outcome = start(showUnsavedChangesDialog(*app.store));
        ASSERT_TRUE(outcome->done);
        EXPECT_EQ(outcome->value, c.answer);
    }
    EXPECT_EQ(window.dialogs.alerts.back().content.title, "Open Show File");

    // Without a dialog service nobody can agree to lose the changes, so the answer has to be
    // false.
    FakeClock bareClock;
    AppStore bare = makeAppStore(servicesWith(bareClock));
    auto outcome = std::make_shared<TaskOutcome<bool>>();
    captureOutcome(showUnsavedChangesDialog(*bare.store), outcome)
        .start([](std::exception_ptr) {}, &bare.store->tasks());
    EXPECT_EQ(outcome->value, false);
}

TEST(ShutdownWaitingMessage, EveryOneOfTheTwelveTextsComesUp)
{
    EXPECT_EQ(kShutdownWaitingMessages.front(), "Finishing writing the show report..");
    EXPECT_EQ(kShutdownWaitingMessages.back(), "Writing audience reaction paragraph...");
    std::set<std::string> seen;
    // Messages may repeat, so the loop draws until all have come up. The limit stops it if one
    // cannot be reached; with an even draw, missing one of twelve in 2000 tries is practically
    // impossible.
    for (int i = 0; i < 2000 && seen.size() < kShutdownWaitingMessages.size(); ++i) {
        const std::string message = getShutdownWaitingMessage();
        EXPECT_NE(
            std::find(kShutdownWaitingMessages.begin(), kShutdownWaitingMessages.end(), message),
            kShutdownWaitingMessages.end())
            << message;
        seen.insert(message);
    }
    EXPECT_EQ(seen.size(), 12u);
}

} // namespace
} // namespace tavrel::testing
