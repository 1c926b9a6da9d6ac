#pragma once

#include "app/presentation/qt_setup_dialogs.h"
#include "app/services/dialog_host.h"
#include "support/scripted_services.h"
#include "support/widget_lookup.h"

#include <QApplication>
#include <QFuture>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace tavrel::testing {

// The outcome once the future has finished; fails the test while it is still open.
template <class T> std::optional<T> outcomeOf(QFuture<std::optional<T>> future)
{
    drainEvents();
    EXPECT_TRUE(future.isFinished());
    if (!future.isFinished())
        return std::nullopt;
    return future.result();
}

// A shown window with a dialog host and the setup dialogs on it, the open panel scripted.
class SetupDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setFixedSize(1200, 800);
        host = new DialogHost(&window);
        dialogs.setHost(host);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QPushButton *button(const QString &name) const { return shown<QPushButton>(host, name); }

    void click(const QString &name)
    {
        QPushButton *target = button(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        QTest::mouseClick(target, Qt::LeftButton);
        drainEvents();
    }

    // Types into whatever holds the focus, as the user would after the dialog opened.
    void type(const QString &text)
    {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClicks(focused, text);
    }

    void pressEnter()
    {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_Return);
        drainEvents();
    }

    // A press on the barrier, in the window's corner, outside every card.
    void clickOutside()
    {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(4, 4));
        drainEvents();
    }

    QString focusedName() const
    {
        QWidget *focused = QApplication::focusWidget();
        return focused ? focused->objectName() : QString();
    }

    QWidget window;
    DialogHost *host = nullptr;
    ScriptedFilePanels panels;
    QtSetupDialogs dialogs{panels};
};

} // namespace tavrel::testing
