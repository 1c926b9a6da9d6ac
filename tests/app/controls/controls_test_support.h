#pragma once

#include "core/theme/theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace tavrel::testing {

// A shown, active top-level window, themed as the application is, of fixed size: focus only moves
// inside an active window.
class ShownWindow : public ::testing::Test
{
protected:
    // The application's look: the style sheet changes how fonts and colours hold.
    static void SetUpTestSuite() { theme::applyTheme(*qApp); }

    void SetUp() override
    {
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    static void click(QWidget *widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, widget->height() / 2));
    }

    // Keys go to whatever has the focus, as a user's would.
    static QWidget *focused() { return QApplication::focusWidget(); }
    static void type(const QString &text) { QTest::keyClicks(focused(), text); }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(focused(), key, modifiers);
    }

    QWidget window;
};

} // namespace tavrel::testing
