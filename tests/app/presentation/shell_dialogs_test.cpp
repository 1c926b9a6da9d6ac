/*
 * Exercises the agreement that must be accepted page by page, the question asked before declining
 * it, and the change log viewer, all with real clicks and key presses. The fixture attaches its
 * own shell dialogs to the host made by the base fixture and records requested links in a vector.
 * The agreement's future yields true after "Next" on the last page and nullopt after a confirmed
 * decline, while the change log's future merely finishes. Several tests follow the focus from
 * widget to widget, so the order of their key presses matters.
 */
#include "app/presentation/onboarding_dialog.h"
#include "app/presentation/qt_shell_dialogs.h"
#include "core/theme/contrast.h"
#include "core/theme/theme.h"
#include "setup_dialogs_test_support.h"
#include "support/painted_contrast.h"

#include <QApplication>
#include <QCheckBox>
#include <QScrollBar>
#include <QTextBrowser>

#include <functional>
#include <vector>

namespace tavrel::testing {
namespace {

class ShellDialogsTest : public SetupDialogsTest
{
protected:
    // Runs once, before the first fixture object is built, so the theme is in place before any
    // window here is created. It needs the QApplication to exist already.
    static void SetUpTestSuite() { theme::applyTheme(*qApp); }

    // The base SetUp must run first because it creates the host that is handed over here. Links
    // are collected in openedUrls so that tests can compare them.
    void SetUp() override
    {
        SetupDialogsTest::SetUp();
        shellDialogs.setHost(host);
        shellDialogs.setOnOpenUrl([this](const QUrl &url) { openedUrls.push_back(url); });
    }

    QCheckBox *tick() const { return shown<QCheckBox>(host, "dialog.onboarding.tick"); }
    bool nextEnabled() const { return button("dialog.onboarding.next")->isEnabled(); }
    void toggleTick()
    {
        QTest::mouseClick(tick(), Qt::LeftButton);
        drainEvents();
    }
    // Builds the object name from the prefix and a zero-based index: "dialog.onboarding" and 1
    // give "dialog.onboarding.entry1". The result is null if the host has no such button.
    QPushButton *entry(const QString &prefix, int index) const
    {
        return host->findChild<QPushButton *>(prefix + QStringLiteral(".entry%1").arg(index));
    }
    QTextBrowser *document(const QString &prefix) const
    {
        return shown<QTextBrowser>(host, prefix + ".document");
    }

    // Declared before shellDialogs and so destroyed after it, which keeps the vector alive as long
    // as the object holding the callback that writes to it.
    std::vector<QUrl> openedUrls;
    QtShellDialogs shellDialogs;
};

TEST_F(ShellDialogsTest, EachPageMustBeTickedBeforeNextAndTheLastNextAgrees)
{
    QFuture<std::optional<bool>> agreed = shellDialogs.showOnboardingDialog();
    ASSERT_NE(shown(host, "dialog.onboarding"), nullptr);
    // Full window.
    EXPECT_EQ(shown(host, "dialog.onboarding")->size(), window.size());
    EXPECT_EQ(shown<QLabel>(host, "dialog.onboarding.title")->text(), "A few things first...");

    const QStringList labels{"I have read and agree to the Privacy Policy",
                             "I have read and agree to the End User License Agreement",
                             "I have read and agree to the Terms and Conditions"};
    const QStringList headings{"Privacy Policy", "End User License Agreement",
                               "Terms and Conditions"};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(tick()->text(), labels[page]);
        // The tick belongs to one page, so each page starts without it even though the page before
        // was ticked.
        EXPECT_FALSE(tick()->isChecked());
        EXPECT_TRUE(document("dialog.onboarding")->toPlainText().startsWith(headings[page]));
        // The checked state marks the entry of the current page, while the icon tested below marks
        // a page that has been ticked.
        EXPECT_TRUE(entry("dialog.onboarding", page)->isChecked());
        EXPECT_FALSE(nextEnabled());
        // Ticking, clearing and ticking again shows that "Next" follows the current state of the
        // box. The third toggle leaves it ticked so that the page can be left.
        toggleTick();
        EXPECT_TRUE(nextEnabled());
        toggleTick();
        EXPECT_FALSE(nextEnabled());
        toggleTick();
        // Earlier pages keep their green check; this one has it once ticked.
        for (int earlier = 0; earlier <= page; ++earlier)
            EXPECT_FALSE(entry("dialog.onboarding", earlier)->icon().isNull()) << earlier;
        // The last page, index 2, has no entry after it to look at.
        if (page < 2) {
            EXPECT_TRUE(entry("dialog.onboarding", page + 1)->icon().isNull());
        }
        // The next page starts at its top.
        document("dialog.onboarding")
            ->verticalScrollBar()
            ->setValue(document("dialog.onboarding")->verticalScrollBar()->maximum());
        // Even with the last box ticked the agreement is still open; it takes the click on "Next"
        // to finish it.
        EXPECT_FALSE(agreed.isFinished());
        click("dialog.onboarding.next");
        // After the last page the dialog is closed and there is no document left to ask for its
        // scroll position.
        if (page < 2) {
            EXPECT_EQ(document("dialog.onboarding")->verticalScrollBar()->value(), 0);
        }
    }
    EXPECT_EQ(outcomeOf(agreed), std::optional<bool>(true));
    EXPECT_EQ(shown(host, "dialog.onboarding"), nullptr);
}

TEST_F(ShellDialogsTest, TheAgreementClosesOnlyByItsButtonsAndBackGivesNoResult)
{
    QFuture<std::optional<bool>> agreed = shellDialogs.showOnboardingDialog();
    // Neither a press outside nor Escape may close the agreement or settle its future.
    clickOutside();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    drainEvents();
    ASSERT_NE(shown(host, "dialog.onboarding"), nullptr);
    EXPECT_FALSE(agreed.isFinished());
    // The back arrow does not decline by itself; it raises a question whose "Close" button does.
    click("dialog.onboarding.back");
    ASSERT_NE(shown(host, "dialog.declineAgreement"), nullptr);
    click("dialog.declineAgreement.close");
    EXPECT_EQ(outcomeOf(agreed), std::nullopt);
}

// Declining ends the program, so the back arrow asks first; every other answer keeps the
// agreement open with its ticks.
TEST_F(ShellDialogsTest, TheBackArrowAsksBeforeDecliningAndOnlyCloseDeclines)
{
    QFuture<std::optional<bool>> agreed = shellDialogs.showOnboardingDialog();
    // Ticked up front, so that each pass below can check that the tick survives the question.
    toggleTick();
    // One way to dismiss the question without declining, with a name for the failure trace.
    struct Case
    {
        const char *what;
        std::function<void()> answer;
    };
    const Case staying[] = {
        {"Cancel", [&] { click("dialog.declineAgreement.cancel"); }},
        {"Escape",
         [&] {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
             drainEvents();
         }},
        {"a press beside it", [&] { clickOutside(); }},
        {"a stray Space on the safe button",
         [&] {
             // Space presses the focused button, which the loop has by then checked to be
             // "Cancel".
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
             drainEvents();
         }},
    };
    // Each pass leaves the agreement open, and the next one relies on that when it clicks the back
    // arrow again.
    for (const Case &row : staying) {
        SCOPED_TRACE(row.what);
        click("dialog.onboarding.back");
        QWidget *question = shown(host, "dialog.declineAgreement");
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(shown<QLabel>(question, "dialog.declineAgreement.title")->text(), "Close Orvant");
        EXPECT_EQ(focusedName(), "dialog.declineAgreement.cancel");
        row.answer();
        EXPECT_EQ(shown(host, "dialog.declineAgreement"), nullptr);
        EXPECT_NE(shown(host, "dialog.onboarding"), nullptr);
        EXPECT_FALSE(agreed.isFinished());
        EXPECT_TRUE(tick()->isChecked());
    }
    click("dialog.onboarding.back");
    click("dialog.declineAgreement.close");
    EXPECT_EQ(outcomeOf(agreed), std::nullopt);
    // Declining removes both cards, the question and the agreement beneath it.
    EXPECT_EQ(host->cardCount(), 0);
}

// The box the page starts on shows its focus, and Tab goes from it to "Next" (when enabled) and
// the document before it reaches the back arrow.
TEST_F(ShellDialogsTest, TheFocusShowsWhereItStartsAndTabReachesTheBackArrowLast)
{
    QFuture<std::optional<bool>> agreed = shellDialogs.showOnboardingDialog();
    ASSERT_EQ(QApplication::focusWidget(), tick());
    // The box is grabbed with the focus and again after Tab has moved it away. Its tick is the
    // same in both images, so the difference is the focus mark, which must reach the contrast
    // required of controls.
    const QImage focused = tick()->grab().toImage();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), tick());
    const QImage left = tick()->grab().toImage();
    EXPECT_GE(strongestChange(left, focused, focused.rect()), theme::kControlContrast);

    struct Case
    {
        bool ticked;
        std::vector<QString> order;
    };
    // Without the tick "Next" is disabled and Tab skips it, so the expected order is one stop
    // shorter.
    const Case cases[] = {
        {false, {"dialog.onboarding.document", "dialog.onboarding.back"}},
        {true, {"dialog.onboarding.next", "dialog.onboarding.document", "dialog.onboarding.back"}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.ticked);
        if (tick()->isChecked() != row.ticked)
            toggleTick();
        // Each row must start from the box, because the row before left the focus on the back
        // arrow.
        tick()->setFocus(Qt::OtherFocusReason);
        std::vector<QString> order;
        // Tab is pressed once for each expected name, which is twice for the first row and three
        // times for the second.
        for (std::size_t i = 0; i < row.order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order.push_back(focusedName());
        }
        EXPECT_EQ(order, row.order);
    }
    // Moving the focus onto the back arrow does not press it.
    EXPECT_FALSE(agreed.isFinished());
}

// Space ticks, Tab goes to "Next", Return presses it; every page starts on its box, so a key
// pressed once too often never lands on the back arrow, which declines.
TEST_F(ShellDialogsTest, TheKeyboardAloneAgreesAndTheBackArrowTakesTheFocusByTabOnly)
{
    QFuture<std::optional<bool>> agreed = shellDialogs.showOnboardingDialog();
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        ASSERT_EQ(QApplication::focusWidget(), tick());
        // Three presses leave the box ticked. That also enables "Next", without which the Tab
        // below would go to the document.
        for (const bool ticked : {true, false, true}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            EXPECT_EQ(tick()->isChecked(), ticked);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), button("dialog.onboarding.next"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        drainEvents();
        if (page < 2) {
            EXPECT_FALSE(agreed.isFinished());
        }
    }
    EXPECT_EQ(outcomeOf(agreed), std::optional<bool>(true));

    QFuture<std::optional<bool>> declined = shellDialogs.showOnboardingDialog();
    QWidget *back = button("dialog.onboarding.back");
    // Walks backwards until the back arrow has the focus. The limit of six steps keeps the loop
    // from running forever if the arrow cannot be reached, and the check after it then fails.
    for (int i = 0; i < 6 && QApplication::focusWidget() != back; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), back);
    QTest::keyClick(back, Qt::Key_Space);
    drainEvents();
    // The question starts on "Cancel"; Tab and Space on "Close" decline.
    ASSERT_EQ(focusedName(), "dialog.declineAgreement.cancel");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(focusedName(), "dialog.declineAgreement.close");
    // No events are drained here because outcomeOf does so before it looks at the future.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(outcomeOf(declined), std::nullopt);
}

TEST_F(ShellDialogsTest, TheChangeLogOpensOnLatestSwitchesPagesAndOpensLinksWithATarget)
{
    QFuture<void> closed = shellDialogs.showChangelogViewer();
    ASSERT_NE(shown(host, "dialog.changeLog"), nullptr);
    EXPECT_EQ(shown<QLabel>(host, "dialog.changeLog.title")->text(), "Change Log");
    EXPECT_TRUE(entry("dialog.changeLog", 0)->isChecked());
    const QString latest = document("dialog.changeLog")->toPlainText();
    EXPECT_TRUE(latest.startsWith("What's new"));

    // The entries work as a group: choosing the second one clears the first and changes the
    // document.
    QTest::mouseClick(entry("dialog.changeLog", 1), Qt::LeftButton);
    drainEvents();
    EXPECT_TRUE(entry("dialog.changeLog", 1)->isChecked());
    EXPECT_FALSE(entry("dialog.changeLog", 0)->isChecked());
    EXPECT_TRUE(document("dialog.changeLog")->toPlainText().startsWith("Earlier releases"));

    // The signal is emitted directly, so the test does not depend on where a link is drawn. The
    // empty address must not be passed on, which leaves a single recorded entry.
    emit document("dialog.changeLog")->anchorClicked(QUrl("https://example.org/notes"));
    emit document("dialog.changeLog")->anchorClicked(QUrl());
    EXPECT_EQ(openedUrls, std::vector<QUrl>{QUrl("https://example.org/notes")});

    EXPECT_FALSE(closed.isFinished());
    click("dialog.changeLog.back");
    // The future carries no value, so it is enough that it has finished; click has already handled
    // the pending events.
    EXPECT_TRUE(closed.isFinished());
}

} // namespace
} // namespace tavrel::testing
