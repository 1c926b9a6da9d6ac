// What only a real X server shows: the title the window manager reads, and the document
// shortcuts as the X keyboard delivers them.
#include "app_window_fixture.h"
#include "show_files.h"

#include <QProcess>
#include <QTest>

namespace tavrel::testing {
namespace {

using WindowOnX11Test = AppWindowTest;

TEST_F(WindowOnX11Test, TheTitleReadsExactlyTavrelOrvant)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    EXPECT_EQ(window().windowTitle(), "Tavrel Orvant");
    // What the X server holds, after Qt formatted the title for the platform.
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(window().winId()), "_NET_WM_NAME", "WM_NAME"});
    ASSERT_TRUE(xprop.waitForFinished(10000));
    const QString properties = QString::fromUtf8(xprop.readAllStandardOutput());
    EXPECT_TRUE(properties.contains("_NET_WM_NAME(UTF8_STRING) = \"Tavrel Orvant\""))
        << properties.toStdString();
    EXPECT_TRUE(properties.contains("WM_NAME(STRING) = \"Tavrel Orvant\"") ||
                properties.contains("WM_NAME(UTF8_STRING) = \"Tavrel Orvant\""))
        << properties.toStdString();
}

TEST_F(WindowOnX11Test, TheFourDocumentShortcutsReachTheirActions)
{
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QWidget *target = shown("home.destination");
    ASSERT_TRUE(target);

    // Ctrl+S on a show without a file asks where to save it.
    QTest::keyClick(&window(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(eventually([&] { return m_panels.saveCalls.size() == 1; }));
    EXPECT_FALSE(m_panels.saveCalls[0].suggestedName);

    // Ctrl+Shift+S always asks.
    QTest::keyClick(&window(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(eventually([&] { return m_panels.saveCalls.size() == 2; }));

    // Ctrl+O asks first whether to drop unsaved changes.
    QTest::keyClick(&window(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(eventually([&] { return textOf("dialog.alert.title") == "Open Show File"; }));
    pressAlertButton("No");
    ASSERT_TRUE(eventually([&] { return !shown("dialog.alert"); }));

    // Ctrl+Shift+N asks before starting a new show.
    click("home.rail.fileManager");
    QTest::keyClick(&window(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(eventually([&] { return textOf("dialog.alert.title") == "Start New Show"; }));
    pressAlertButton("No");
    ASSERT_TRUE(eventually([&] { return !shown("dialog.alert"); }));
    EXPECT_TRUE(m_panels.openCalls.empty());
}

} // namespace
} // namespace tavrel::testing
