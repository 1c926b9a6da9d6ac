/*
 * Checks the host that stacks dialog cards over a window: which card a handle closes, what the
 * barrier around a card lets through, where cards sit and who has the focus before, during and
 * after. The alert and waiting services push their cards onto one shared host, and some tests push
 * a card directly. Presses meant to test the barrier go to the native window so that Qt chooses
 * the receiver, while presses on a known button go straight to it. The host is visible only while
 * it holds cards, and takes its size from the window.
 */
#include "app/services/qt_app_dialogs.h"
#include "app/services/qt_waiting_dialogs.h"
#include "app/shortcut_activators/shortcut_area.h"
#include "services_test_support.h"

#include "app/services/dialog_card.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrel::testing {
namespace {

// Both services share the fixture's host, so an alert can lie above a waiting dialog in the same
// stack.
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
        // Sent to the window and not to a widget: QTest hands a widget its press directly, even
        // when something covers it, which would bypass the barrier.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, point);
        drainEvents();
    }

    QtAppDialogs dialogs{clock, nullptr, 3s};
    QtWaitingDialogs waiting{clock, 2s};
};

// Closes the lower of two cards. A handle that simply closed the top card would take the alert
// away and leave the waiting dialog.
TEST_F(DialogHostTest, HandleClosesItsOwnCardNotTheOnePushedAboveIt)
{
    std::unique_ptr<OpenDialog> busy = waiting.openGeneralWaitingDialog("Saving...", std::nullopt);
    ASSERT_TRUE(busy);
    QFuture<std::optional<int>> alert = dialogs.showAlert({"", "Something else", {"Okay"}});
    ASSERT_EQ(host->cardCount(), 2);

    busy->close();
    drainEvents();
    // The handle outlives its card and can still be asked, and closed again, after the card has
    // gone.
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
    EXPECT_FALSE(host->isVisible());
}

TEST_F(DialogHostTest, BarrierSwallowsPressesAndClosesOnlyDismissibleCards)
{
    // Covers x 10 to 109 and y 10 to 39, so the press at 20, 20 would hit it if the barrier let it
    // through.
    auto *below = new QPushButton("Below", &window);
    below->setGeometry(10, 10, 100, 30);
    below->show();
    int belowClicks = 0;
    QObject::connect(below, &QPushButton::clicked, [&] { ++belowClicks; });

    struct Case
    {
        const char *name;
        bool dismissible;
        bool byEscape;
    };
    // Crosses both ways of leaving with both settings. Only the press beside a card that is not
    // dismissible leaves the question open.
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
            // A dismissal has no result, which keeps it apart from index 0, the answer "No".
            EXPECT_EQ(answer.result(), std::nullopt);
            EXPECT_EQ(shown(host, "dialog.alert"), nullptr);
        } else if (row.byEscape) {
            // A question the barrier cannot close still takes Escape: as its safe answer, "No".
            ASSERT_TRUE(eventually([&] { return answer.isFinished(); }));
            EXPECT_EQ(answer.result(), 0);
        } else {
            EXPECT_FALSE(answer.isFinished());
            ASSERT_NE(shown(host, "dialog.alert"), nullptr);
            // The press changed nothing, so the test answers "Yes" itself; otherwise this card
            // would still be there in the next row.
            QTest::mouseClick(shown(host, "dialog.alert.button1"), Qt::LeftButton);
            ASSERT_TRUE(eventually([&] { return answer.isFinished(); }));
            EXPECT_EQ(answer.result(), 1);
        }
        drainEvents();
        EXPECT_EQ(host->cardCount(), 0);
    }

    // Empty again, the host lets presses through.
    EXPECT_FALSE(host->isVisible());
    // The same point as before now reaches the button, so it was the barrier and not the position
    // that kept the clicks at 0.
    pressAt(QPoint(20, 20));
    EXPECT_EQ(belowClicks, 1);
}

TEST_F(DialogHostTest, CoversTheWindowAboveLaterChildrenAndGivesTheFocusBack)
{
    auto *field = new QLineEdit(&window);
    field->setGeometry(20, 540, 200, 30);
    field->show();
    // Qt reports a focus widget only while a window of the application is active, so the click on
    // the field has to wait for this.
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
    // Centres are whole pixels, so odd and even sizes can differ slightly; a distance of 2 allows
    // for that.
    EXPECT_LE((card->geometry().center() - window.rect().center()).manhattanLength(), 2);

    // The focus is in the card, and Tab keeps it there.
    EXPECT_TRUE(card->isAncestorOf(QApplication::focusWidget()));
    // Three Tabs are more than the card's two buttons, so the focus has to pass the last one and
    // must come round inside the card.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
        EXPECT_TRUE(card->isAncestorOf(QApplication::focusWidget()));
    }
    // The key goes to the window, which passes it to the focused widget. The field had the focus
    // before, so an x in it would mean that the dialog did not take over the keys.
    QTest::keyClick(window.windowHandle(), 'x');
    EXPECT_EQ(field->text(), "");

    // A screen added later stays below the host.
    auto *later = new QLabel("Later", &window);
    later->setGeometry(window.rect());
    later->show();
    EXPECT_TRUE(host->isAncestorOf(window.childAt(QPoint(20, 20))));

    window.setFixedSize(1000, 700);
    // The host follows the window's size through events, so the test waits before it checks that
    // the card is centred again.
    ASSERT_TRUE(eventually([&] { return host->geometry() == window.rect(); }));
    EXPECT_LE((card->geometry().center() - window.rect().center()).manhattanLength(), 2);

    QTest::mouseClick(shown(host, "dialog.alert.button0"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return answer.isFinished(); }));
    EXPECT_EQ(answer.result(), 0);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_FALSE(host->isVisible());
}

// A screen whose keys are bound on its owner, a button beside it that takes the focus by a
// click (as the editor drawer's "Choose" does) and a field.
TEST_F(DialogHostTest, ClosingGivesTheKeysToTheScreensOwnerUnlessAFieldHadThem)
{
    // Takes the focus by click only, so Tab does not lead to it. After a dialog closes it can get
    // the focus back only because the host gives it.
    auto *screen = new QWidget(&window);
    screen->setGeometry(0, 0, 800, 400);
    screen->setFocusPolicy(Qt::ClickFocus);
    new ShortcutArea(screen, Qt::WidgetWithChildrenShortcut);
    auto *choose = new QPushButton("Choose", &window);
    choose->setGeometry(20, 500, 100, 30);
    auto *field = new QLineEdit(&window);
    field->setGeometry(200, 500, 200, 30);
    screen->show();
    choose->show();
    field->show();

    // Holds the widget that has the focus before the dialog and the one that must have it
    // afterwards.
    struct Row
    {
        const char *name;
        QWidget *pressed;
        QWidget *focusAfter;
    };
    // Only the button row changes hands: a button does not get the focus back, the screen does. A
    // field keeps it so that typing can go on, and the screen returns to itself.
    for (const Row &row : {Row{"a button", choose, screen}, Row{"a field", field, field},
                           Row{"the screen", screen, screen}}) {
        SCOPED_TRACE(row.name);
        QTest::mouseClick(row.pressed, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_EQ(QApplication::focusWidget(), row.pressed);
        QFuture<std::optional<int>> answer =
            dialogs.showAlert({"Open Show File", "Sure?", {"No", "Yes"}});
        QWidget *yes = shown(host, "dialog.alert.button1");
        ASSERT_NE(yes, nullptr);
        // Return presses the button the focus is on, as Space does.
        for (int i = 0; i < 4 && QApplication::focusWidget() != yes; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), yes);
        QTest::keyClick(yes, Qt::Key_Return);
        ASSERT_TRUE(eventually([&] { return answer.isFinished(); }));
        EXPECT_EQ(answer.result(), 1);
        EXPECT_EQ(QApplication::focusWidget(), row.focusAfter);
    }
}

// Return is a press only for an enabled button. With the focus on a check box it must neither tick
// the box nor fall through to the button beside it.
TEST_F(DialogHostTest, ReturnNeitherTicksABoxNorPressesADisabledButton)
{
    auto *card = new DialogCard;
    auto *layout = new QVBoxLayout(card);
    auto *box = new QCheckBox("Agree", card);
    auto *off = new QPushButton("Next", card);
    off->setEnabled(false);
    int presses = 0;
    QObject::connect(off, &QPushButton::clicked, [&] { ++presses; });
    layout->addWidget(box);
    layout->addWidget(off);
    std::unique_ptr<OpenDialog> open = host->push(card);
    // The disabled button cannot take the focus, which leaves the box as the card's only
    // candidate.
    ASSERT_EQ(QApplication::focusWidget(), box);
    QTest::keyClick(box, Qt::Key_Return);
    // The keypad's Enter is a key code of its own, so it is tried as well as Return.
    QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(open->isOpen());
}

TEST_F(DialogHostTest, PlacedCardKeepsItsCornerWhenTheWindowResizes)
{
    // A plain widget without a parent, handed to the host, which places it by the options.
    auto *card = new QWidget;
    card->setFixedSize(400, 120);
    DialogCardOptions options;
    options.dismissible = true;
    options.alignment = Qt::AlignTop | Qt::AlignRight;
    options.margins = QMargins(0, 56, 8, 0);
    std::unique_ptr<OpenDialog> handle = host->push(card, options);

    // The right margin of 8 and the width of 400 give x 392 in a window 800 wide, and 592 once it
    // is 1000 wide. The top margin keeps y at 56 both times.
    EXPECT_EQ(card->geometry(), QRect(800 - 8 - 400, 56, 400, 120));
    window.setFixedSize(1000, 700);
    ASSERT_TRUE(eventually([&] { return host->geometry() == window.rect(); }));
    EXPECT_EQ(card->geometry(), QRect(1000 - 8 - 400, 56, 400, 120));
    handle->close();
    EXPECT_FALSE(handle->isOpen());
}

// Uses no fixture because the window itself has to be destroyed in the middle of the test, while
// the services and the handle live on.
TEST(DialogHostLifeTest, ClosingTheWindowEndsItsOpenDialogsWithoutAResult)
{
    FakeClock clock;
    QtAppDialogs dialogs(clock, nullptr, 3s);
    QtWaitingDialogs waiting(clock, 2s);
    // Never finished, so the progress future below can end only through the window's destruction.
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

    // Deletes the window and with it the host, its child, while three cards are open. Nothing is
    // drained afterwards, so the futures must be finished by the time this returns.
    window.reset();
    EXPECT_FALSE(busy->isOpen());
    // Closing a handle whose host is gone must do nothing.
    busy->close();
    ASSERT_TRUE(alert.isFinished());
    EXPECT_EQ(alert.result(), std::nullopt);
    EXPECT_TRUE(progress.isFinished());
    // Timers left on the clock could fire for cards that no longer exist.
    EXPECT_EQ(clock.activeTimerCount(), 0u);
}

} // namespace
} // namespace tavrel::testing
