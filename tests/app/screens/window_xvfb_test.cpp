// What only a real X server shows: the title the window manager reads, and the document
// shortcuts as the X keyboard delivers them.
#include "app_window_fixture.h"
#include "show_files.h"

#include "app/containers/splash_screen_container.h"
#include "app/screens/home/window_manager.h"

#include "core/async/background_work.h"
#include "core/storage/storage.h"
#include "support/wait_until.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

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

// The start window as a real screen places it, before the home screen maximises it.
class SplashOnX11Test : public AppWindowTest
{
protected:
    void mountFirstScreen() override
    {
        SplashStartup startup;
        startup.quit = [] {};
        context().showSplash(std::move(startup));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }
};

TEST_F(SplashOnX11Test, TheStartWindowIsNoSmallerThanTheHomeScreensMinimum)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    EXPECT_GE(window().width(), WindowManager::kMinimumWidth);
    EXPECT_GE(window().height(), WindowManager::kMinimumHeight);
    const QRect available = window().screen()->availableGeometry();
    EXPECT_TRUE(available.contains(window().geometry())) << available.width();
}

} // namespace
} // namespace tavrel::testing

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The top-level windows of the X server whose _NET_WM_NAME is title.
std::vector<xcb_window_t> windowsTitled(xcb_connection_t *connection, const QByteArray &title)
{
    std::vector<xcb_window_t> found;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t name = internAtom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    xcb_query_tree_reply_t *tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr);
    if (!tree)
        return found;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_property_reply_t *property = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, children[i], name, utf8, 0, 256), nullptr);
        if (!property)
            continue;
        const QByteArray value(static_cast<const char *>(xcb_get_property_value(property)),
                               xcb_get_property_value_length(property));
        if (value == title)
            found.push_back(children[i]);
        std::free(property);
    }
    std::free(tree);
    return found;
}

// What a window manager sends when the user presses a window's close button.
void requestClose(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = internAtom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = internAtom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

TEST(ProgramOnX11, ClosedWithoutUnsavedChangesItShutsDownAndExitsWithZero)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const fs::path temporaryDirectory = fs::path(home.path().toStdString()) / "tmp";
    {
        const std::shared_ptr<Storage> earlier = waitForResult(
            Storage::create(temporaryDirectory, fs::path(home.path().toStdString()) / "state"));
        ASSERT_TRUE(earlier);
        std::ofstream(earlier->getBackupStatusFile()) << "unsavedChanges=false";
    }
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    const std::size_t before = windowsTitled(connection, "Tavrel Orvant").size();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_STATE_HOME", home.path() + "/state");
    environment.insert("TMPDIR", QString::fromStdString(temporaryDirectory.string()));
    // An instance lock of its own, never that of a program the user runs.
    environment.insert("XDG_RUNTIME_DIR", home.path());
    program.setProcessEnvironment(environment);
    program.start(TAVREL_RUNNER, {});
    ASSERT_TRUE(program.waitForStarted(10000));

    std::vector<xcb_window_t> windows;
    ASSERT_TRUE(waitUntil(
        [&] {
            windows = windowsTitled(connection, "Tavrel Orvant");
            return windows.size() > before;
        },
        std::chrono::seconds(30)));
    // Its window is the one that appeared last; the home screen sets it up first.
    QTest::qWait(500);
    requestClose(connection, windows.back());

    // "Shutting down" stays up for 3 s of real time.
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    xcb_disconnect(connection);
}

} // namespace
} // namespace tavrel::testing
