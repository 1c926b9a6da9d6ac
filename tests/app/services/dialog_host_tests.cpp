/*
 * Exercises the dialog host with alerts, waiting dialogs and one card pushed directly. It covers
 * closing through handles, the barrier, the focus, placement and the end of the window. In these
 * tests a card that is not dismissible stays open on a press beside it and on Escape alike, until
 * one of its buttons is pressed. Window and host belong to the fixture except in the last test,
 * which destroys them itself. State that changes through events is awaited or drained before it is
 * checked.
 */
#include "app/services/qt_app_dialogs.h"
#include "app/services/qt_waiting_dialogs.h"
#include "services_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>

namespace tavrel::testing {
namespace {

// One host serves both services, which lets a test put cards of different kinds on top of each
// other.
class DialogHostTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        dialogs.setHost(host);
        waiting.setHost(host);
    }

    // A press the platform delivers, hit-tested like a real one.
    void pressAt(QPoint point)
    {
        // The native window receives the press and Qt finds the widget under the point, so the
        // barrier gets the chance to stop it.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, point);
        drainEvents();
    }

    QtAppDialogs dialogs{clock, nullptr, 3s};
    QtWaitingDialogs waiting{clock, 2s};
};

TEST_F(DialogHostTest, HandleClosesItsOwnCardNotTheOnePushedAboveIt)
{
    std::unique_ptr<OpenDialog> busy = waiting.openGeneralWaitingDialog("Saving...", std::nullopt);
    ASSERT_TRUE(busy);
    QFuture<std::optional<int>> alert = dialogs.showAlert({"", "Something else", {"Okay"}});
    ASSERT_EQ(host->cardCount(), 2);

    // The waiting dialog lies below the alert here, so this shows that a handle is tied to its
    // card and not to the top of the stack.
    busy->close();
    drainEvents();
    EXPECT_FALSE(busy->isOpen());
    EXPECT_EQ(shown(host, "dialog.waiting"), nullptr);
    QWidget *alertCard = shown(host, "dialog.alert");
    ASSERT_NE(alertCard, nullptr);
    EXPECT_EQ(host->topCard(), alertCard);
    EXPECT_FALSE(alert.isFinished());

    // Closing again touches nothing.
    busy->close();
    EXPECT_EQ(host->cardCount(), 1);

    QTest::mouseClick(shown(host, "dialog.alert.button0"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return alert.isFinished(); }));
    EXPECT_EQ(alert.result(), 0);
    // With the last card closed the host hides, which is what lets the window be used again.
    EXPECT_FALSE(host->isVisible());
}

TEST_F(DialogHostTest, BarrierSwallowsPressesAndClosesOnlyDismissibleCards)
{
    // The test presses at 20, 20, inside this button's area, so each press that gets past the
    // barrier is counted.
    auto *below = new QPushButton("Below", &window);
    below->setGeometry(10, 10, 100, 30);
    below->show();
    int belowClicks = 0;
    QObject::connect(below, &QPushButton::clicked, [&] { ++belowClicks; });

    // Names how the test tries to leave the dialog and whether the card allows it; the expected
    // outcome depends on dismissible alone.
    struct Case
    {
        const char *name;
        bool dismissible;
        bool byEscape;
    };
    for (const Case &row :
         {Case{"press, dismissible", true, false}, Case{"press, not dismissible", false, false},
          Case{"Escape, dismissible", true, true}, Case{"Escape, not dismissible", false, true}}) {
        SCOPED_TRACE(row.name);
        AlertContent alert{"", "Question", {"No", "Yes"}, row.dismissible};
        QFuture<std::optional<int>> answer = dialogs.showAlert(alert);
        ASSERT_NE(shown(host, "dialog.alert"), nullptr);

        if (row.byEscape)
            QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        else
            pressAt(QPoint(20, 20));
        drainEvents();

        EXPECT_EQ(belowClicks, 0);
        if (row.dismissible) {
            ASSERT_TRUE(eventually([&] { return answer.isFinished(); }));
            // No result, as opposed to 0, which would mean that "No" had been pressed.
            EXPECT_EQ(answer.result(), std::nullopt);
            EXPECT_EQ(shown(host, "dialog.alert"), nullptr);
        } else {
            // Reached for the press and for Escape: neither may answer the question. Pressing the
            // second button then gives 1 and empties the host for the next row.
            EXPECT_FALSE(answer.isFinished());
            ASSERT_NE(shown(host, "dialog.alert"), nullptr);
            QTest::mouseClick(shown(host, "dialog.alert.button1"), Qt::LeftButton);
            ASSERT_TRUE(eventually([&] { return answer.isFinished(); }));
            EXPECT_EQ(answer.result(), 1);
        }
        drainEvents();
        EXPECT_EQ(host->cardCount(), 0);
    }

    // Empty again, the host lets presses through.
    EXPECT_FALSE(host->isVisible());
    pressAt(QPoint(20, 20));
    EXPECT_EQ(belowClicks, 1);
}

TEST_F(DialogHostTest, CoversTheWindowAboveLaterChildrenAndGivesTheFocusBack)
{
    auto *field = new QLineEdit(&window);
    field->setGeometry(20, 540, 200, 30);
    field->show();
    // Without an active window there is no focus widget, and the check after the click would fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(40, 555));
    ASSERT_EQ(QApplication::focusWidget(), field);
    EXPECT_FALSE(host->isVisible());

    QFuture<std::optional<int>> answer =
        dialogs.showAlert({"Open Show File", "Sure?", {"No", "Yes"}});
    QWidget *card = shown(host, "dialog.alert");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->geometry(), window.rect());
    // Allows 2 pixels because centres are rounded to whole pixels.
    EXPECT_LE((card->geometry().center() - window.rect().center()).manhattanLength(), 2);

    // The focus is in the card, and Tab keeps it there.
    EXPECT_TRUE(card->isAncestorOf(QApplication::focusWidget()));
    // The card has two buttons, so three Tabs run past the end of its focus chain.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
        EXPECT_TRUE(card->isAncestorOf(QApplication::focusWidget()));
    }
    // Typed at the window, the letter goes to whichever widget has the focus, and that must no
    // longer be the field.
    QTest::keyClick(window.windowHandle(), 'x');
    EXPECT_EQ(field->text(), "");

    // A screen added later stays below the host.
    auto *later = new QLabel("Later", &window);
    later->setGeometry(window.rect());
    later->show();
    EXPECT_TRUE(host->isAncestorOf(window.childAt(QPoint(20, 20))));

    window.setFixedSize(1000, 700);
    ASSERT_TRUE(eventually([&] { return host->geometry() == window.rect(); }));
    EXPECT_LE((card->geometry().center() - window.rect().center()).manhattanLength(), 2);

    QTest::mouseClick(shown(host, "dialog.alert.button0"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return answer.isFinished(); }));
    EXPECT_EQ(answer.result(), 0);
    // The field had the focus before the alert opened, and gets it back without another click.
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_FALSE(host->isVisible());
}

TEST_F(DialogHostTest, PlacedCardKeepsItsCornerWhenTheWindowResizes)
{
    // Created without a parent; its place comes from the alignment and margins given to push.
    auto *card = new QWidget;
    card->setFixedSize(400, 120);
    DialogCardOptions options;
    options.dismissible = true;
    options.alignment = Qt::AlignTop | Qt::AlignRight;
    options.margins = QMargins(0, 56, 8, 0);
    std::unique_ptr<OpenDialog> handle = host->push(card, options);

    // From the right edge: 800 less the margin of 8 and the width of 400 is 392. At a window width
    // of 1000 it is 592, with y still 56.
    EXPECT_EQ(card->geometry(), QRect(800 - 8 - 400, 56, 400, 120));
    window.setFixedSize(1000, 700);
    ASSERT_TRUE(eventually([&] { return host->geometry() == window.rect(); }));
    EXPECT_EQ(card->geometry(), QRect(1000 - 8 - 400, 56, 400, 120));
    handle->close();
    EXPECT_FALSE(handle->isOpen());
}

TEST(DialogHostLifeTest, ClosingTheWindowEndsItsOpenDialogsWithoutAResult)
{
    // Clock and services are declared before the window and outlive it, as the test needs them
    // after the reset.
    FakeClock clock;
    QtAppDialogs dialogs(clock, nullptr, 3s);
    QtWaitingDialogs waiting(clock, 2s);
    // Stays unfinished, so only the loss of the window can end the progress dialog.
    QPromise<void> feed;
    feed.start();

    auto window = std::make_unique<QWidget>();
    window->setFixedSize(640, 480);
    auto *host = new DialogHost(window.get());
    dialogs.setHost(host);
    waiting.setHost(host);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    std::unique_ptr<OpenDialog> busy = waiting.openGeneralWaitingDialog("Saving...", std::nullopt);
    QFuture<void> progress = waiting.showStreamProgressDialog(feed.future(), "");
    QFuture<std::optional<int>> alert = dialogs.showAlert({"", "Still there?", {"Yes"}});
    ASSERT_EQ(host->cardCount(), 3);

    // Takes the host and its three cards along. The checks below follow without draining events,
    // so each dialog must end during the destruction itself.
    window.reset();
    EXPECT_FALSE(busy->isOpen());
    busy->close();
    ASSERT_TRUE(alert.isFinished());
    EXPECT_EQ(alert.result(), std::nullopt);
    EXPECT_TRUE(progress.isFinished());
    // The waiting dialogs were given a minimum time of 2 seconds; no timer for it may remain.
    EXPECT_EQ(clock.activeTimerCount(), 0u);
}

} // namespace
} // namespace tavrel::testing
