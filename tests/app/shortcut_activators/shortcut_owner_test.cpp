/*
 * Checks where the keyboard focus ends up when the widget holding it is hidden or disabled. Qt
 * first moves the focus to the next widget in the chain, here an app bar button, and that button
 * then passes it on to the screen that owns the shortcuts, or drops it if no such screen is
 * visible. The passing on happens a little later than Qt's own move, so the tests check the button
 * first and then wait for the final owner.
 */
#include "app/shortcut_activators/shortcut_area.h"
#include "app/shortcut_activators/shortcut_owner.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

// A window as the home view lays it out: a panel's button that takes the focus by a click, an
// app bar button taking it by Tab only (next in the chain), and the screen owning its keys.
class HandedFocusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *column = new QVBoxLayout(&window);
        panelButton = new QPushButton("Clear", &window);
        column->addWidget(panelButton);
        appBarButton = new QToolButton(&window);
        appBarButton->setFocusPolicy(Qt::TabFocus);
        // Called once on the button, this is what makes it give up a focus it was merely handed.
        refuseHandedFocus(appBarButton);
        column->addWidget(appBarButton);
        screen = new QWidget(&window);
        screen->setFocusPolicy(Qt::ClickFocus);
        screen->setMinimumSize(300, 200);
        // No key is mapped here: having an area is enough to make the screen an owner.
        new ShortcutArea(screen, Qt::WidgetWithChildrenShortcut);
        column->addWidget(screen);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::mouseClick(panelButton, Qt::LeftButton);
        // The tests start from a focused panel button, since hiding an unfocused one would move
        // nothing.
        ASSERT_EQ(QApplication::focusWidget(), panelButton);
    }

    QWidget window;
    QPushButton *panelButton = nullptr;
    QToolButton *appBarButton = nullptr;
    QWidget *screen = nullptr;
};

TEST_F(HandedFocusTest, AButtonHandedTheFocusOfAHiddenOrDisabledWidgetPassesItToTheScreen)
{
    EXPECT_EQ(screenShortcutOwner(panelButton), screen);
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "disabled");
        // The first round leaves the focus on the screen, so the button has to be clicked again.
        QTest::mouseClick(panelButton, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), panelButton);
        if (hide)
            panelButton->hide();
        else
            panelButton->setEnabled(false);
        // Qt hands it on along the chain first.
        ASSERT_EQ(QApplication::focusWidget(), appBarButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == screen; }));
        // Both states are restored after either round; the call that wasn't needed changes
        // nothing.
        panelButton->show();
        panelButton->setEnabled(true);
    }
}

TEST_F(HandedFocusTest, TabStillReachesTheButtonAndItKeepsTheFocus)
{
    QTest::keyClick(panelButton, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), appBarButton);
    // A few turns of the event loop give a delayed passing on the chance to happen; without them
    // the check would hold too early.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), appBarButton);
}

TEST_F(HandedFocusTest, WithoutAScreenOwnerTheButtonLetsGoOfTheFocus)
{
    // The area still exists, but a hidden screen doesn't count as an owner.
    screen->hide();
    EXPECT_EQ(screenShortcutOwner(panelButton), nullptr);
    panelButton->hide();
    ASSERT_EQ(QApplication::focusWidget(), appBarButton);
    // With nobody to receive it, the focus is cleared rather than left on the button.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == nullptr; }));
}

} // namespace
} // namespace tavrel
