/*
 * Checks the notices along the bottom of the window: QtNotices hands each one to its NoticeHost,
 * which shows one at a time and keeps the others queued. A notice ends when its time runs out, its
 * action is pressed or its handle is closed. Time comes from the fake clock of the window fixture,
 * so it passes only when a test advances it, and the events are drained afterwards before the next
 * notice is looked at. Labels, icons and buttons are found by object name among the widgets being
 * shown.
 */
#include "app/services/notice_host.h"
#include "app/services/qt_app_dialogs.h"
#include "app/services/qt_notices.h"
#include "core/theme/contrast.h"
#include "core/theme/theme.h"
#include "services_test_support.h"
#include "support/painted_contrast.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavrel::testing {
namespace {

class NoticesTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The window is the parent and deletes the host; this pointer owns nothing.
        noticeHost = new NoticeHost(&window, clock);
        notices.setHost(noticeHost);
    }

    QString shownText() const
    {
        // With no label on show this gives an empty string, so a comparison fails instead of
        // following a null pointer.
        auto *label = shown<QLabel>(noticeHost, "notice.text");
        return label ? label->text() : QString();
    }

    NoticeHost *noticeHost = nullptr;
    QtNotices notices;
};

TEST_F(NoticesTest, NoticesShowOneAfterAnotherEachForItsDuration)
{
    // A label left to guess its format could take the angle brackets for a tag; the PlainText
    // check below makes sure they are shown as typed.
    showErrorSnackbar(&notices, "Could not open <Spring Gala>.tavrel");
    showSuccessSnackbar(&notices, "Show Saved");
    notices.show({NoticeKind::plain, "Short one", 1s});

    ASSERT_TRUE(noticeHost->isVisible());
    EXPECT_EQ(shownText(), "Could not open <Spring Gala>.tavrel");
    EXPECT_EQ(shown<QLabel>(noticeHost, "notice.text")->textFormat(), Qt::PlainText);
    // Across the bottom of the window.
    EXPECT_EQ(noticeHost->geometry().bottom(), window.height() - 1);
    EXPECT_EQ(noticeHost->width(), window.width());

    // One millisecond short of the 4 s the helper gives, then the last one, which pins the
    // duration exactly. The ends fall at 4 s, 8 s and 9 s: a queued notice starts its time when it
    // comes up, or the 1 s one would have run out while waiting.
    clock.advance(3999ms);
    drainEvents();
    EXPECT_EQ(shownText(), "Could not open <Spring Gala>.tavrel");
    clock.advance(1ms);
    drainEvents();
    EXPECT_EQ(shownText(), "Show Saved");
    clock.advance(4s);
    drainEvents();
    EXPECT_EQ(shownText(), "Short one");
    clock.advance(1s);
    drainEvents();
    EXPECT_EQ(noticeHost->currentNotice(), nullptr);
    EXPECT_FALSE(noticeHost->isVisible());
    // An empty queue must leave no timer running on the clock.
    EXPECT_EQ(clock.activeTimerCount(), 0u);
}

TEST_F(NoticesTest, EachKindHasItsColourIconAndGap)
{
    struct Case
    {
        NoticeKind kind;
        QColor background;
        int gap; // 0: no icon
    };
    for (const Case &row : {Case{NoticeKind::error, QColor(0xD3, 0x2F, 0x2F), 16},
                            Case{NoticeKind::success, QColor(0x00, 0x83, 0x8F), 16},
                            Case{NoticeKind::plain, QColor(0x32, 0x32, 0x32), 0},
                            Case{NoticeKind::progress, QColor(0x9E, 0x9E, 0x9E), 16},
                            Case{NoticeKind::plainWithErrorIcon, QColor(0x32, 0x32, 0x32), 24},
                            Case{NoticeKind::updateChecking, QColor(0x3F, 0x51, 0xB5), 16},
                            Case{NoticeKind::updateReady, QColor(0x3F, 0x51, 0xB5), 16},
                            Case{NoticeKind::updated, QColor(0x9E, 0x9E, 0x9E), 16}}) {
        SCOPED_TRACE(int(row.kind));
        notices.show({row.kind, "Message", 4s});
        QWidget *notice = shown(noticeHost, "notice");
        ASSERT_NE(notice, nullptr);
        const QImage image = notice->grab().toImage();
        // Three pixels from the right edge at half height there is only background. name() gives
        // the colour as #rrggbb, so alpha takes no part.
        EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() / 2).name(),
                  row.background.name());

        // The progress notice has a spinner under a name of its own in place of the icon. The
        // plain row, with gap 0, expects neither.
        QWidget *icon =
            shown(notice, row.kind == NoticeKind::progress ? "notice.spinner" : "notice.icon");
        EXPECT_EQ(icon != nullptr, row.gap > 0);
        if (icon) {
            // QRect::right() is the last column inside the icon, hence the + 1. An icon at x 16
            // and 24 wide has right() 39, so text at x 56 gives 56 - 40 = 16.
            EXPECT_EQ(shown(notice, "notice.text")->x() - (icon->geometry().right() + 1), row.gap);
        }
        // Lets this notice run out, or the next row's would wait in the queue and the old one be
        // measured again.
        clock.advance(4s);
        drainEvents();
    }
}

TEST_F(NoticesTest, AnActionHidesItsNoticeThenRuns)
{
    int pressed = 0;
    // Starts true, so only the action itself can clear it, by finding its notice already gone.
    bool shownWhenPressed = true;
    notices.show({NoticeKind::progress, "Working...", 4s,
                  NoticeAction{"Hide", [&] {
                                   ++pressed;
                                   shownWhenPressed =
                                       noticeHost->currentNotice() && shownText() == "Working...";
                               }}});
    showSuccessSnackbar(&notices, "Next");
    auto *button = shown<QPushButton>(noticeHost, "notice.action");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Hide");
    // An auto-default button in a dialog can be pressed by Return while the focus is in another
    // field.
    EXPECT_FALSE(button->autoDefault());
    button->click();
    drainEvents();
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(shownWhenPressed);
    EXPECT_EQ(shownText(), "Next");
    // The following notice has no action, and the button of the one before must not stay behind.
    EXPECT_EQ(shown(noticeHost, "notice.action"), nullptr);
}

// The notices as the program themes them: the focus ring is the style's.
class ThemedNoticesTest : public NoticesTest
{
protected:
    // Runs once before the suite's first test, because the theme is applied to the whole
    // application and not to one window. Nothing here takes it back afterwards.
    static void SetUpTestSuite() { theme::applyTheme(*qApp); }
};

// An action is reached by Tab from the window's controls and shows its ring at 3:1 on the
// notice's colour; Space or Return presses it, and the focus goes back to where it came from. A
// click takes no focus.
TEST_F(ThemedNoticesTest, TabReachesTheActionWhichShowsItsRingAndGivesTheFocusBack)
{
    auto *field = new QLineEdit(&window);
    field->setGeometry(10, 10, 200, 30);
    field->show();
    // Gives the field the focus, so there is a known place for Tab to leave from and for the focus
    // to return to.
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), field);
    struct Row
    {
        NoticeKind kind;
        const char *label;
        Qt::Key key;
    };
    for (const Row &row : {Row{NoticeKind::progress, "Hide", Qt::Key_Space},
                           Row{NoticeKind::updateReady, "Install", Qt::Key_Return},
                           Row{NoticeKind::updated, "View Changes", Qt::Key_Space}}) {
        SCOPED_TRACE(row.label);
        int pressed = 0;
        notices.show({row.kind, "Working...", 8s, NoticeAction{row.label, [&] { ++pressed; }}});
        auto *action = shown<QPushButton>(noticeHost, "notice.action");
        ASSERT_NE(action, nullptr);
        // Taken before Tab, while the button has no focus. The ring is then whatever differs
        // between this picture and the next, and its strongest change has to reach the contrast
        // limit.
        const QImage plain = action->grab().toImage();
        QTest::keyClick(field, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), action);
        EXPECT_GE(strongestChange(plain, action->grab().toImage(), plain.rect()),
                  theme::kControlContrast);
        QTest::keyClick(action, row.key);
        drainEvents();
        EXPECT_EQ(pressed, 1);
        // The clock has not moved, so it is the key press that ended the notice and not its 8 s.
        EXPECT_EQ(noticeHost->currentNotice(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), field);
    }

    // The loop left the focus on the field, so a click that took it would show in the last check.
    int pressed = 0;
    notices.show(
        {NoticeKind::progress, "Working...", 8s, NoticeAction{"Hide", [&] { ++pressed; }}});
    QTest::mouseClick(shown<QPushButton>(noticeHost, "notice.action"), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST_F(NoticesTest, AHandleClosesExactlyItsNotice)
{
    // First is on show; Second and Third wait behind it in that order.
    std::unique_ptr<OpenDialog> first = notices.open({NoticeKind::progress, "First"});
    std::unique_ptr<OpenDialog> second = notices.open({NoticeKind::plain, "Second"});
    showErrorSnackbar(&notices, "Third");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isOpen());
    EXPECT_TRUE(second->isOpen());

    // A waiting notice leaves the queue; the one showing stays for its time.
    second->close();
    EXPECT_FALSE(second->isOpen());
    EXPECT_EQ(shownText(), "First");
    // Only Third is left: the count does not include the notice on show.
    EXPECT_EQ(noticeHost->queuedCount(), 1);

    first->close();
    drainEvents();
    EXPECT_FALSE(first->isOpen());
    EXPECT_EQ(shownText(), "Third");
    // Gone already: closing again must not end the notice shown now.
    first->close();
    second->close();
    EXPECT_EQ(shownText(), "Third");

    // The notice ran out on its own.
    std::unique_ptr<OpenDialog> fourth = notices.open({NoticeKind::plain, "Fourth", 1s});
    // Third came up without the clock moving, so it uses up its full 4 s here, and Fourth then
    // gets its own second.
    clock.advance(4s);
    drainEvents();
    EXPECT_EQ(shownText(), "Fourth");
    clock.advance(1s);
    drainEvents();
    EXPECT_FALSE(fourth->isOpen());

    QtNotices unmounted;
    // Without a host there is no handle at all, so callers of open have to check for null.
    EXPECT_EQ(unmounted.open({NoticeKind::plain, "Nowhere"}), nullptr);
}

TEST_F(NoticesTest, TheEndOfANoticeIsToldOnceWithItsCause)
{
    std::vector<std::string> ends;
    const auto noting = [&](std::string name) {
        // The name is copied into the inner function because that one outlives the call that made
        // it; ends is shared by reference to keep one common order.
        return [&ends, name](bool byAction) {
            ends.push_back(name + (byAction ? ": action" : ": other"));
        };
    };
    // The action has a label but no function: pressing it must still end the notice and report the
    // action as the cause.
    Notice pressed{NoticeKind::updateReady, "Pressed", 10s, NoticeAction{"Install", nullptr}};
    pressed.onClosed = noting("pressed");
    Notice ranOut{NoticeKind::updateReady, "Ran out", 10s, NoticeAction{"Install", nullptr}};
    ranOut.onClosed = noting("ran out");
    Notice closedWaiting{NoticeKind::plain, "Closed waiting"};
    closedWaiting.onClosed = noting("closed waiting");
    Notice closedShowing{NoticeKind::plain, "Closed showing"};
    closedShowing.onClosed = noting("closed showing");

    notices.show(pressed);
    notices.show(ranOut);
    std::unique_ptr<OpenDialog> waiting = notices.open(closedWaiting);
    std::unique_ptr<OpenDialog> showing = notices.open(closedShowing);
    // Third in line and still waiting, so it leaves from the queue and is the first to report.
    waiting->close();
    shown<QPushButton>(noticeHost, "notice.action")->click();
    drainEvents();
    EXPECT_EQ(shownText(), "Ran out");
    clock.advance(10s);
    drainEvents();
    showing->close();
    // The second close and the 10 s after it must report nothing more: the list below has exactly
    // one entry for each notice.
    showing->close();
    clock.advance(10s);
    EXPECT_EQ(ends, (std::vector<std::string>{"closed waiting: other", "pressed: action",
                                              "ran out: other", "closed showing: other"}));

    // Without a notice host it is dropped, and told so at once.
    QtNotices unmounted;
    Notice dropped{NoticeKind::plain, "Nowhere"};
    dropped.onClosed = noting("dropped");
    unmounted.show(dropped);
    // No events are drained in between, so the callback has run before show returns.
    EXPECT_EQ(ends.back(), "dropped: other");
}

TEST_F(NoticesTest, NoticeStaysAboveADialogPushedAfterIt)
{
    showErrorSnackbar(&notices, "Above");
    QtAppDialogs dialogs(clock, nullptr, 3s);
    dialogs.setHost(host);
    QFuture<std::optional<int>> answer = dialogs.showAlert({"", "Below the notice", {"Okay"}});
    ASSERT_TRUE(host->isVisible());

    const QPoint inNotice = noticeHost->geometry().center();
    // childAt gives the topmost visible child at that point. It may be the host or a label inside
    // it, so both count; a dialog lying over the notice would be found instead.
    QWidget *top = window.childAt(inNotice);
    EXPECT_TRUE(top == noticeHost || noticeHost->isAncestorOf(top));
}

} // namespace
} // namespace tavrel::testing
