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

#include <sys/types.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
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

// The keycode the X server maps keysym to, 0 when none.
xcb_keycode_t keycodeOf(xcb_connection_t *connection, xcb_keysym_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, std::uint8_t(count)),
        nullptr);
    xcb_keycode_t found = 0;
    if (!mapping)
        return found;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
    for (int i = 0; i < count * mapping->keysyms_per_keycode && !found; ++i) {
        if (keysyms[i] == keysym)
            found = xcb_keycode_t(setup->min_keycode + i / mapping->keysyms_per_keycode);
    }
    std::free(mapping);
    return found;
}

// Gives the window the keyboard focus (there is no window manager to do it) and presses the key
// there.
void pressKeyIn(xcb_connection_t *connection, xcb_window_t window, xcb_keycode_t key)
{
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    for (const std::uint8_t type : {std::uint8_t(XCB_KEY_PRESS), std::uint8_t(XCB_KEY_RELEASE)}) {
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = key;
        event.time = XCB_CURRENT_TIME;
        event.root = root;
        event.event = window;
        event.child = XCB_NONE;
        event.same_screen = 1;
        xcb_send_event(connection, 0, window,
                       type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS
                                             : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char *>(&event));
    }
    xcb_flush(connection);
}

std::string textOfFile(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
}

// A shutdown, the end of the desktop session, `kill` or Ctrl+C is no crash: the unsaved changes
// are backed up before the program ends, and the next start offers them.
TEST(ProgramOnX11, ATerminationSignalBacksUpTheUnsavedChangesBeforeTheProgramEnds)
{
    struct Row
    {
        const char *name;
        int signal;
        bool change;
    };
    const std::vector<Row> rows{
        {"SIGTERM after a new show", SIGTERM, true},
        {"SIGHUP after a new show", SIGHUP, true},
        {"SIGINT without a change", SIGINT, false},
    };
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    const xcb_keycode_t space = keycodeOf(connection, 0x20);
    ASSERT_NE(space, 0);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const fs::path temporaryDirectory = fs::path(home.path().toStdString()) / "tmp";
        const fs::path stateHome = fs::path(home.path().toStdString()) / "state";
        fs::path statusFile;
        fs::path backupFile;
        {
            // An earlier run's backup, saved since.
            const std::shared_ptr<Storage> earlier =
                waitForResult(Storage::create(temporaryDirectory, stateHome));
            ASSERT_TRUE(earlier);
            statusFile = earlier->getBackupStatusFile();
            backupFile = earlier->getBackupFile();
            std::ofstream(statusFile) << "unsavedChanges=false";
        }
        // Agreed to already, so the start buttons come without the first-run agreement.
        const fs::path support = fs::path(home.path().toStdString()) / "data" / "tavrel-orvant";
        fs::create_directories(support);
        std::ofstream(support / "onboarding_status") << "v1.2.5-complete";
        const std::size_t before = windowsTitled(connection, "Tavrel Orvant").size();

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_STATE_HOME", QString::fromStdString(stateHome.string()));
        environment.insert("XDG_DATA_HOME", home.path() + "/data");
        environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
        environment.insert("XDG_CACHE_HOME", home.path() + "/cache");
        environment.insert("TMPDIR", QString::fromStdString(temporaryDirectory.string()));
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

        if (row.change) {
            // The start buttons come after a pause of 3 s; the focus then lands on "New Show",
            // and a new show is a change of its own.
            QTest::qWait(4500);
            ASSERT_TRUE(waitUntil(
                [&] {
                    pressKeyIn(connection, windows.back(), space);
                    return waitUntil(
                        [&] { return textOfFile(statusFile) == "unsavedChanges=true"; },
                        std::chrono::seconds(2));
                },
                std::chrono::seconds(20)));
        } else {
            QTest::qWait(1000);
        }
        ASSERT_EQ(::kill(pid_t(program.processId()), row.signal), 0);

        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 128 + row.signal);

        // What the next start offers.
        const std::shared_ptr<Storage> next =
            waitForResult(Storage::create(temporaryDirectory, stateHome));
        ASSERT_TRUE(next);
        const std::optional<ManifestModel> offered = waitForResult(next->getBackupFileManifest());
        EXPECT_EQ(textOfFile(statusFile),
                  row.change ? "unsavedChanges=true" : "unsavedChanges=false");
        EXPECT_EQ(offered.has_value(), row.change);
        if (offered) {
            EXPECT_EQ(offered->fileName, "");
        }
    }
    xcb_disconnect(connection);
}

} // namespace
} // namespace tavrel::testing
