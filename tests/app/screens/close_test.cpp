// Closing the window: the question about unsaved changes, the shutdown dialog and the exit.
#include "app_window_fixture.h"

#include "app/effects/backup/auto_backup.h"
#include "app/effects/dialogs/service_dialogs.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>

namespace tavrel::testing {
namespace {

using std::chrono::milliseconds;

using CloseTest = AppWindowTest;

// Follows one window through a cancelled close and then a confirmed one, so it also shows that
// cancelling leaves nothing behind that disturbs the second attempt.
TEST_F(CloseTest, UnsavedChangesAskCancelKeepsTheWindowDontSaveShutsDownAndQuits)
{
    // The window counts as having unsaved changes from the start, with no edit made, so close()
    // has to ask.
    ASSERT_TRUE(context().autoBackup().getUnsavedChangesStatus());
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);

    // close() returns false because the close is refused while the question is open. The window
    // goes away later, when shutdown has finished.
    EXPECT_FALSE(window().close());
    ASSERT_TRUE(eventually([&] { return shown("dialog.alert") != nullptr; }));
    EXPECT_EQ(textOf("dialog.alert.title"), "Close Orvant");
    EXPECT_EQ(textOf("dialog.alert.text"), "Do you want to save changes to Untitled?");
    pressAlertButton("Cancel");
    ASSERT_TRUE(eventually([&] { return !shown("dialog.alert"); }));
    // Ten seconds of fake time would set off a shutdown timer if the cancelled close had started
    // one.
    m_clock.advance(std::chrono::seconds(10));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(m_closeLoggingCalls, 0);
    EXPECT_EQ(waitingMessage(), "");

    // A cancelled close can be tried again.
    EXPECT_FALSE(window().close());
    ASSERT_TRUE(eventually([&] { return shown("dialog.alert") != nullptr; }));
    pressAlertButton("Don't Save");
    ASSERT_TRUE(eventually([&] { return waitingMessage() == "Shutting down"; }));
    const milliseconds openedAt = m_clock.elapsed();
    const QString subMessage = textOf("dialog.waiting.subMessage");
    // The line under the title may be any of the listed messages, so the test accepts each of
    // them.
    EXPECT_TRUE(
        std::any_of(kShutdownWaitingMessages.begin(), kShutdownWaitingMessages.end(),
                    [&](std::string_view text) { return subMessage.toStdString() == text; }))
        << subMessage.toStdString();
    EXPECT_TRUE(eventually([&] { return m_closeLoggingCalls == 1; }));

    // One millisecond short of the 3000 ms the dialog stays up, although logging has already
    // closed. The timer below then advances the rest, 3000 - 2999 = 1 ms, from inside exec().
    m_clock.advance(milliseconds(2999));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(waitingMessage(), "Shutting down");

    // The rest runs in the application's own event loop, which the last window closing ends.
    QTimer::singleShot(
        0, [&] { m_clock.advance(milliseconds(3000) - (m_clock.elapsed() - openedAt)); });
    // Measured in real time, unlike the shutdown. If the window never closes, exec() returns 99
    // after 10 s and the comparison with 0 fails instead of hanging.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    giveUp.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(lastWindowClosed.count(), 1);
    EXPECT_EQ(m_closeLoggingCalls, 1);
}

TEST_F(CloseTest, WithoutUnsavedChangesClosingGoesStraightToShuttingDown)
{
    // Clears the mark a new window starts with, so close() has no question to ask.
    context().autoBackup().setUnsavedChangesStatus(false);
    EXPECT_FALSE(window().close());
    ASSERT_TRUE(eventually([&] { return waitingMessage() == "Shutting down"; }));
    EXPECT_FALSE(shown("dialog.alert"));
    // Steps the fake clock until the dialog's time is up. Here it is enough that the window
    // disappears, so exec() is not needed.
    ASSERT_TRUE(eventuallyAdvancing([&] { return !window().isVisible(); }));
    EXPECT_EQ(m_closeLoggingCalls, 1);
}

} // namespace
} // namespace tavrel::testing
