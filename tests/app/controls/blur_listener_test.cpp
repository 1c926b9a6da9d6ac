/*
 * Clicks through real line edits in a shown window and counts how often BlurListener calls back.
 * The count starts at zero for each test and is not reset within one, so the expectations are
 * running totals. Moving inside the observed container or opening a popup must leave it alone,
 * while leaving the container, hiding the focused edit or switching windows must raise it by one.
 */
#include "app/controls/blur_listener.h"

#include "controls_test_support.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>

namespace tavrel {
namespace {

// A compound field (two line edits in one container) observed as one, beside an outside field.
class BlurListenerTest : public testing::ShownWindow
{
protected:
    void SetUp() override
    {
        auto *row = new QHBoxLayout(&window);
        observed = new QWidget(&window);
        auto *inner = new QHBoxLayout(observed);
        first = new QLineEdit(observed);
        inner->addWidget(first);
        row->addWidget(observed);
        outside = new QLineEdit(&window);
        row->addWidget(outside);
        new BlurListener(observed, [this] { ++blurs; });
        // Added after the listener: watched as well.
        second = new QLineEdit(observed);
        inner->addWidget(second);
        // Comes last, so that the children appear and are laid out together with the window.
        // Clicks need their final places.
        ShownWindow::SetUp();
    }

    QWidget *observed = nullptr;
    QLineEdit *first = nullptr;
    QLineEdit *second = nullptr;
    QLineEdit *outside = nullptr;
    int blurs = 0;
};

TEST_F(BlurListenerTest, OnlyLeavingTheObservedSubtreeIsABlur)
{
    click(first);
    EXPECT_EQ(blurs, 0) << "gaining the focus";
    click(second);
    EXPECT_EQ(blurs, 0) << "moving inside";
    click(outside);
    EXPECT_EQ(blurs, 1);
    // The focus is already outside, so a second click there moves nothing and must not count
    // again.
    click(outside);
    EXPECT_EQ(blurs, 1);
    click(second);
    click(outside);
    EXPECT_EQ(blurs, 2) << "a child added after the listener is watched too";
}

TEST_F(BlurListenerTest, APopupOverTheFieldIsNoBlur)
{
    // The field's own context menu (Paste) must not commit a half-typed value.
    click(first);
    QMenu menu(&window);
    menu.addAction(QStringLiteral("Paste"));
    // popup() returns at once, where exec() would block the test until the menu closed.
    menu.popup(first->mapToGlobal(QPoint(4, 4)));
    QTRY_VERIFY(menu.isVisible());
    menu.close();
    QTRY_VERIFY(!menu.isVisible());
    EXPECT_EQ(blurs, 0);
    EXPECT_EQ(QApplication::focusWidget(), first);
}

TEST_F(BlurListenerTest, HidingTheFocusedWidgetOrLeavingTheWindowIsABlur)
{
    click(first);
    first->hide();
    EXPECT_EQ(blurs, 1);

    click(second);
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    // Activation arrives later from the window system. Without the wait the count could be read
    // before the first window has lost its focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(blurs, 2);
}

} // namespace
} // namespace tavrel
