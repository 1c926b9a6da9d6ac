/*
 * Checks the notices at the bottom of the window on a fake clock: their order and durations, the
 * look of four kinds, and their place above a dialog. QtNotices passes each notice to the
 * NoticeHost, which shows one and holds the others back. A test moves the clock and drains the
 * events before it looks at what is shown next.
 */
#include "app/services/notice_host.h"
#include "app/services/qt_app_dialogs.h"
#include "app/services/qt_notices.h"
#include "services_test_support.h"

#include <QLabel>

namespace tavrel::testing {
namespace {

class NoticesTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Needs the window and clock of the base fixture, and must be handed to notices before a
        // test shows one.
        noticeHost = new NoticeHost(&window, clock);
        notices.setHost(noticeHost);
    }

    QString shownText() const
    {
        auto *label = shown<QLabel>(noticeHost, "notice.text");
        // Null means no notice text is visible, which reads as an empty string.
        return label ? label->text() : QString();
    }

    NoticeHost *noticeHost = nullptr;
    QtNotices notices;
};

TEST_F(NoticesTest, NoticesShowOneAfterAnotherEachForItsDuration)
{
    showErrorSnackbar(&notices, "Could not open <Spring Gala>.tavrel");
    showSuccessSnackbar(&notices, "Show Saved");
    notices.show({NoticeKind::plain, "Short one", 1s});

    ASSERT_TRUE(noticeHost->isVisible());
    EXPECT_EQ(shownText(), "Could not open <Spring Gala>.tavrel");
    EXPECT_EQ(shown<QLabel>(noticeHost, "notice.text")->textFormat(), Qt::PlainText);
    // Across the bottom of the window.
    EXPECT_EQ(noticeHost->geometry().bottom(), window.height() - 1);
    EXPECT_EQ(noticeHost->width(), window.width());

    // The error must last the whole 4 s and not a millisecond less. The 1 s notice, queued at the
    // start, still gets its own second at 8 s.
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
                            Case{NoticeKind::plainWithErrorIcon, QColor(0x32, 0x32, 0x32), 24}}) {
        SCOPED_TRACE(int(row.kind));
        notices.show({row.kind, "Message", 4s});
        QWidget *notice = shown(noticeHost, "notice");
        ASSERT_NE(notice, nullptr);
        const QImage image = notice->grab().toImage();
        // Sampled near the right edge, clear of the icon and the text.
        EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() / 2).name(),
                  row.background.name());

        QWidget *icon = shown(notice, "notice.icon");
        // A gap of 0 stands for no icon at all, so the widget must be absent and not merely
        // narrow.
        EXPECT_EQ(icon != nullptr, row.gap > 0);
        if (icon) {
            // right() is the icon's last column, so one is added to count the columns between:
            // right() 39 and text at 64 give 24.
            EXPECT_EQ(shown(notice, "notice.text")->x() - (icon->geometry().right() + 1), row.gap);
        }
        // The notice has to end before the next row, whose own would otherwise be queued behind
        // it.
        clock.advance(4s);
        drainEvents();
    }
}

TEST_F(NoticesTest, NoticeStaysAboveADialogPushedAfterIt)
{
    showErrorSnackbar(&notices, "Above");
    QtAppDialogs dialogs(clock, nullptr, 3s);
    dialogs.setHost(host);
    QFuture<std::optional<int>> answer = dialogs.showAlert({"", "Below the notice", {"Okay"}});
    ASSERT_TRUE(host->isVisible());

    const QPoint inNotice = noticeHost->geometry().center();
    QWidget *top = window.childAt(inNotice);
    // The topmost widget may be a child of the host, such as its label.
    EXPECT_TRUE(top == noticeHost || noticeHost->isAncestorOf(top));
}

} // namespace
} // namespace tavrel::testing
