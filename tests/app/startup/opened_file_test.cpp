// Show files opened from the desktop: this test program is the running program (the real window,
// store and storage) and the real executable is started as the second process.
#include "app_window_fixture.h"
#include "process_sandbox.h"
#include "show_files.h"

#include "app/effects/file/opened_file_actions.h"
#include "app/effects/file/showfile_actions.h"
#include "app/effects/nav/change_primary_route.h"
#include "app/startup/activation_manager.h"
#include "app/startup/desktop_activation.h"
#include "app/startup/single_instance.h"
#include "app/store/nav/navigation_state.h"
#include "app/window_activation.h"
#include "support/broken_show_files.h"
#include "support/wait_until.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <signal.h>

#include <fstream>
#include <memory>
#include <optional>

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

// Plays the running program: the base fixture's window and store, a SingleInstance that holds the
// primary role, and a DesktopActivation joined to it. A file given to a second process travels
// through m_instance and m_activation to the store, which raises the question in the window; the
// test then presses the button and reads the state. startActivation() has to come before the first
// second process whose file should be offered.
class OpenedFileTest : public AppWindowTest
{
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        // The same sandbox supplies the second process's environment, so that process finds this
        // claim and takes the secondary part.
        m_instance = std::make_unique<SingleInstance>(m_sandbox.runtime());
        ASSERT_EQ(m_instance->claim({}), SingleInstance::Role::primary);
    }
    void TearDown() override
    {
        // Dropped before the base fixture is taken down, so that no late file is passed on to a
        // store and window that are on their way out. m_instance, which it points to, is still
        // alive here.
        m_activation.reset();
        AppWindowTest::TearDown();
    }

    // The running program's side as the executable wires it, with its launch arguments: the
    // handler, then the question for the launch file (until then files wait in the runner).
    void startActivation(const QStringList &launchArguments = {}, StartScreenExit startScreen = {})
    {
        m_activation = std::make_unique<DesktopActivation>(launchArguments, m_instance.get());
        store().dispatch(setupActivationHandler(m_activation->manager(), startScreen));
        store().dispatch(openLaunchFileIfAny(m_activation->manager(), startScreen));
        // Waits until the launch question has been answered. A file arriving earlier would be kept
        // as the launch file instead of being pushed, and would take the path without the
        // question.
        ASSERT_TRUE(eventually([&] { return m_activation->runner().passedInitialFilePath(); }));
    }

    // Runs the executable with the arguments in the show folder; its exit code, or nothing when
    // it was still running after 2 s.
    std::optional<int> runSecondProcess(const QStringList &arguments,
                                        const QProcessEnvironment &extra = {})
    {
        QProcess second;
        QProcessEnvironment environment = m_sandbox.environment();
        // A variable in extra replaces the sandbox's variable of the same name.
        for (const QString &name : extra.keys())
            environment.insert(name, extra.value(name));
        second.setProcessEnvironment(environment);
        // Bare names such as "Night.tavrel" are resolved from the show folder, as in a shell
        // opened there.
        second.setWorkingDirectory(QString::fromStdString(folder().string()));
        QElapsedTimer elapsed;
        elapsed.start();
        second.start(QStringLiteral(TAVREL_RUNNER), arguments);
        // The event loop runs meanwhile: this process answers the second one.
        const bool ended = waitUntil([&] { return second.state() == QProcess::NotRunning; },
                                     std::chrono::milliseconds(2000));
        // The clock is checked besides the state, because one turn of the event loop can itself
        // run past the limit and the process end meanwhile.
        if (!ended || elapsed.elapsed() > 2000) {
            second.kill();
            // Waits for the killed process to be gone before its QProcess is destroyed.
            second.waitForFinished();
            return std::nullopt;
        }
        // A crash gives -1, which stays apart from both a normal exit with 0 and the empty result
        // of a time-out.
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

    // Waits for the question, since the handed-over file needs further turns of the event loop
    // after the second process has ended. The title alone identifies it, so an earlier alert must
    // be gone before this is called again.
    bool askedToOpen()
    {
        return eventually([&] {
            return textOf(QStringLiteral("dialog.alert.title")) == QStringLiteral("Open Show File");
        });
    }

    // Writes a show file that differs from the defaults only in its show id; tests read the id
    // back from the manifest to tell which contents were loaded.
    fs::path showFile(const std::string &name, const std::string &showId)
    {
        const fs::path file = folder() / name;
        ShowFileContents contents;
        contents.showId = showId;
        writeShowFile(file, contents);
        return file;
    }

    // The order of these three matters: members are destroyed from the last to the first, so the
    // activation goes before the instance it points to, and the instance before the folders it
    // works in.
    ProcessSandbox m_sandbox;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<DesktopActivation> m_activation;
};

TEST_F(OpenedFileTest, ASecondProcessHandsItsFileOverAndEndsAndTheProgramAsksBeforeOpening)
{
    startActivation();
    const fs::path file = showFile("Night.tavrel", "night-show");

    // A relative path, as a shell hands it over.
    EXPECT_EQ(runSecondProcess({"Night.tavrel"}), 0);
    ASSERT_TRUE(askedToOpen());
    EXPECT_EQ(textOf(QStringLiteral("dialog.alert.text")),
              QStringLiteral("Any unsaved changes will be lost. Are you sure you want to "
                             "continue?"));
    // Still empty while the question is open: nothing is loaded before the answer.
    EXPECT_EQ(state().fileState->currentFilePath, "");
    pressAlertButton(QStringLiteral("Yes"));
    // The full path is expected although only "Night.tavrel" was passed, so the name must be
    // resolved against the second process's folder, not this one's.
    ASSERT_TRUE(
        eventuallyAdvancing([&] { return state().fileState->currentFilePath == file.string(); }));
    EXPECT_EQ(state().fileState->manifest.showId, "night-show");
}

// A window manager announces itself on the root window; without one nothing is ever minimised.
bool windowManagerRuns()
{
    // Without xprop the wait fails and the answer is false, so the test that depends on it is
    // skipped rather than failed.
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), "_NET_SUPPORTING_WM_CHECK"});
    return xprop.waitForFinished(10000) && xprop.readAllStandardOutput().contains("window id");
}

// The question about unsaved changes waits inside the window: a minimised or hidden window must
// come forward, activated with the token the desktop gave the second process.
TEST_F(OpenedFileTest, AHandedOverFileBringsAMinimisedWindowForwardWithItsQuestion)
{
    if (!windowManagerRuns())
        GTEST_SKIP() << "no window manager minimises the window";
    startActivation();
    // Joined here because startActivation() does not connect the window to the hand-over; the
    // other tests leave the window as it is.
    bringForwardOnHandOver(*m_instance, window());
    showFile("Night.tavrel", "night-show");
    QSignalSpy forwarded(m_instance.get(), &SingleInstance::argumentsReceived);
    const struct
    {
        const char *name;
        const char *variable;
        const char *token;
    } rows[] = {
        {"a Wayland token", "XDG_ACTIVATION_TOKEN", "wayland-token-1"},
        {"an X11 start-up id", "DESKTOP_STARTUP_ID", "launcher-42_TIME0"},
        {"no token", nullptr, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        window().showMinimized();
        // Both conditions must hold before the hand-over, or the later check could be met by the
        // state from before the window was minimised.
        ASSERT_TRUE(eventually([&] {
            return window().isMinimized() &&
                   QGuiApplication::applicationState() != Qt::ApplicationActive;
        }));
        // Keeps the count of one below true for each row, not for the rows added up.
        forwarded.clear();
        QProcessEnvironment extra;
        // The last row sets no variable and expects an empty token; the hand-over must bring the
        // window forward all the same.
        if (row.variable)
            extra.insert(QString::fromLatin1(row.variable), QString::fromLatin1(row.token));
        EXPECT_EQ(runSecondProcess({"Night.tavrel"}, extra), 0);
        ASSERT_TRUE(askedToOpen());
        EXPECT_TRUE(eventually([&] {
            return !window().isMinimized() && window().isActiveWindow() &&
                   QGuiApplication::applicationState() == Qt::ApplicationActive;
        })) << "the question waits in a window the user does not see";
        ASSERT_EQ(forwarded.count(), 1);
        // The signal's second argument is the token, which must arrive unchanged, whichever of the
        // two variables carried it.
        EXPECT_EQ(forwarded[0][1].toString(), QString::fromLatin1(row.token));
        pressAlertButton(QStringLiteral("No"));
        // The alert has to be gone before the next row, or askedToOpen() would be satisfied by
        // this one.
        ASSERT_TRUE(eventually([&] { return !shown(QStringLiteral("dialog.alert")); }));
    }
}

TEST_F(OpenedFileTest, OfSeveralArgumentsTheLastShowFileIsOfferedAndNoChangesNothing)
{
    startActivation();
    showFile("a.tavrel", "show-a");
    const fs::path b = showFile("b.tavrel", "show-b");

    // Both names are acceptable files, so the choice depends on their order alone. Declining must
    // leave the path empty.
    EXPECT_EQ(runSecondProcess({"a.tavrel", "b.tavrel"}), 0);
    ASSERT_TRUE(askedToOpen());
    pressAlertButton(QStringLiteral("No"));
    ASSERT_TRUE(eventually([&] { return !shown(QStringLiteral("dialog.alert")); }));
    EXPECT_EQ(state().fileState->currentFilePath, "");

    // A file URI, as a file manager hands it over.
    EXPECT_EQ(
        runSecondProcess({"file://" + QString::fromStdString((folder() / "a.tavrel").string()),
                          QString::fromStdString(b.string())}),
        0);
    // The last argument is b.tavrel again, this time as a full path after a URI, and the
    // manifest's id below confirms that it was b that was loaded.
    ASSERT_TRUE(askedToOpen());
    pressAlertButton(QStringLiteral("Yes"));
    ASSERT_TRUE(
        eventuallyAdvancing([&] { return state().fileState->currentFilePath == b.string(); }));
    EXPECT_EQ(state().fileState->manifest.showId, "show-b");
}

TEST_F(OpenedFileTest, AFileNotEndingInTheExtensionInItsCaseIsRefusedAndTheProcessStillEnds)
{
    startActivation();
    showFile("Show.TAVREL", "capitals");
    QSignalSpy forwarded(m_instance.get(), &SingleInstance::argumentsReceived);

    EXPECT_EQ(runSecondProcess({"Show.TAVREL"}), 0);
    // The arguments did reach this process, so the refusal happens here; without this wait the
    // absence of an alert could just mean that nothing had arrived yet.
    ASSERT_TRUE(eventually([&] { return forwarded.count() == 1; }));
    // Whatever would follow a push has had its turns.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(shown(QStringLiteral("dialog.alert")));
    EXPECT_EQ(state().fileState->currentFilePath, "");
}

TEST_F(OpenedFileTest, ABrokenFileShowsItsErrorAndTheProgramGoesOn)
{
    startActivation();
    const fs::path garbage = folder() / "Garbage.tavrel";
    std::ofstream(garbage, std::ios::binary) << "not a show file";
    const fs::path noManifest = folder() / "Empty.tavrel";
    writeZipWithoutManifest(noManifest);
    const fs::path brokenSlides = folder() / "BrokenSlides.tavrel";
    // The copy keeps the source show's other entries, and its slide data is JSON cut off in the
    // middle, so the failure comes from the content of one entry and not from the archive.
    writeWithEntryReplaced(showFile("Source.tavrel", "source-show"), brokenSlides, "slidedata.json",
                           "{\"slides\": {");
    const fs::path future = folder() / "Future.tavrel";
    ShowFileContents newer;
    // One above the current version is the smallest number that counts as newer.
    newer.fileVersion = kCurrentShowFileVersion + 1;
    writeShowFile(future, newer);
    const struct
    {
        fs::path file;
        const char *notice;
    } cases[] = {
        // Only a manifest that names a newer version reads as a file of a newer version.
        {garbage, kInvalidShowfileMessage},
        {noManifest, kInvalidShowfileMessage},
        {brokenSlides, kInvalidShowfileMessage},
        {future, kNewerShowfileMessage},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.string());
        EXPECT_EQ(runSecondProcess({QString::fromStdString(c.file.string())}), 0);
        // The question comes before the file is read, so even a broken file is offered first and
        // its error follows the "Yes".
        ASSERT_TRUE(askedToOpen());
        pressAlertButton(QStringLiteral("Yes"));
        ASSERT_TRUE(eventuallyAdvancing([&] { return noticeText() == c.notice; }));
        EXPECT_EQ(state().fileState->currentFilePath, "");
        // Three rows expect the same message, so a notice left standing would let the next row
        // pass without an error of its own.
        dismissNotices();
    }

    // After four failures a good file must still go through the whole path from the second process
    // to the store.
    const fs::path good = showFile("Good.tavrel", "good-show");
    EXPECT_EQ(runSecondProcess({QString::fromStdString(good.string())}), 0);
    ASSERT_TRUE(askedToOpen());
    pressAlertButton(QStringLiteral("Yes"));
    ASSERT_TRUE(
        eventuallyAdvancing([&] { return state().fileState->currentFilePath == good.string(); }));
}

TEST_F(OpenedFileTest, TheLaunchFileOpensInTheEditorAndAFailedOneStillLeadsThere)
{
    showFile("a.tavrel", "show-a");
    const fs::path b = showFile("b.tavrel", "show-b");
    const fs::path broken = folder() / "Broken.tavrel";
    std::ofstream(broken, std::ios::binary) << "not a show file";
    const fs::path deflate64 = folder() / "Deflate64.tavrel";
    // The same show as b with one entry packed by another method; it is expected to fail like a
    // damaged file.
    writeWithEntryInDeflate64(b, deflate64, "slidedata.json");
    const struct
    {
        fs::path launch;
        std::string openedPath;
        bool errorNotice;
    } cases[] = {
        {b, b.string(), false},
        {broken, "", true},
        {deflate64, "", true},
        {folder() / "Missing.tavrel", "", true},
    };
    // Each row is a launch of its own with two arguments, of which the last is to be opened. No
    // question is answered after startActivation(), as a launch file opens without one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.launch.string());
        // Back to an empty show, the new show's work finished before the launch.
        if (!state().fileState->currentFilePath.empty()) {
            // Needed only after the first row, which leaves b.tavrel open; the failing rows leave
            // the path empty and skip this.
            store().dispatch(createNewShowfile());
            pressAlertButton(QStringLiteral("Yes"));
            ASSERT_TRUE(
                eventuallyAdvancing([&] { return state().fileState->currentFilePath.empty(); }));
            dismissNotices();
        }
        // Leaves the editor, so that finding the editor route at the end is the work of this
        // launch and not a remainder of the row before.
        store().dispatch(changePrimaryRoute(PrimaryRoute::fileManager));
        int left = 0;
        // Reset before the new one is made: plain assignment would build the new activation while
        // the old one was still joined to m_instance.
        m_activation.reset();
        startActivation({QString::fromStdString((folder() / "a.tavrel").string()),
                         QString::fromStdString(c.launch.string())},
                        StartScreenExit{[] { return true; }, [&left] { ++left; }});
        // The start screen is left once even when the open failed, so the user ends in the editor
        // with an empty show and not on the start screen.
        ASSERT_TRUE(eventuallyAdvancing([&] { return left == 1; }));
        EXPECT_EQ(state().fileState->currentFilePath, c.openedPath);
        EXPECT_EQ(state().navState->primaryRoute, PrimaryRoute::editor);
        if (c.errorNotice) {
            // What the open itself says comes first, as for any file it refuses.
            ASSERT_TRUE(eventuallyAdvancing(
                [&] { return noticeText() == QLatin1String(kInvalidShowfileMessage); }));
            // The second notice belongs to the launch and follows the one from the open, so a
            // failed launch file yields two notices in this order.
            ASSERT_TRUE(eventuallyAdvancing([&] {
                return noticeText() == QStringLiteral("An error occurred opening the file.");
            }));
        }
        dismissNotices();
        m_asyncErrors.clear();
    }
}

TEST_F(OpenedFileTest, AFileOpenedWhileTheStartScreenShowsLeavesItForTheEditor)
{
    bool startScreenShown = true;
    int left = 0;
    // The first callback tells whether the start screen shows and the second leaves it. They share
    // startScreenShown, so once left the screen is reported as gone for the files that follow.
    startActivation({}, StartScreenExit{[&] { return startScreenShown; },
                                        [&] {
                                            startScreenShown = false;
                                            ++left;
                                        }});
    const fs::path file = showFile("Opened.tavrel", "opened-show");

    EXPECT_EQ(runSecondProcess({QString::fromStdString(file.string())}), 0);
    ASSERT_TRUE(askedToOpen());
    pressAlertButton(QStringLiteral("Yes"));
    ASSERT_TRUE(eventuallyAdvancing([&] { return left == 1; }));
    EXPECT_EQ(state().fileState->currentFilePath, file.string());
    EXPECT_EQ(state().navState->primaryRoute, PrimaryRoute::editor);
    dismissNotices();

    // Once it has gone, a file opens where the user is.
    store().dispatch(changePrimaryRoute(PrimaryRoute::setup));
    const fs::path other = showFile("Other.tavrel", "other-show");
    EXPECT_EQ(runSecondProcess({QString::fromStdString(other.string())}), 0);
    ASSERT_TRUE(askedToOpen());
    pressAlertButton(QStringLiteral("Yes"));
    ASSERT_TRUE(
        eventuallyAdvancing([&] { return state().fileState->currentFilePath == other.string(); }));
    // The start screen no longer shows, so the route stays on setup and the count stays at 1,
    // although the file was opened.
    EXPECT_EQ(state().navState->primaryRoute, PrimaryRoute::setup);
    EXPECT_EQ(left, 1);
}

TEST(SingleInstanceProcesses, AfterTheProgramIsKilledTheNextStartIsThePrimary)
{
    ProcessSandbox sandbox;
    // Built before the first process but without a claim, as it only supplies the socket's path
    // for now; claiming here would make the started program the second one.
    SingleInstance next(sandbox.runtime());
    const auto listening = [&] {
        QLocalSocket probe;
        // The probe must use the same kind of name as the server, since an abstract name and a
        // file path are separate address spaces.
        if (next.isAbstractSocket())
            probe.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        probe.connectToServer(next.socketPath());
        return probe.waitForConnected(200);
    };
    QProcess first;
    first.setProcessEnvironment(sandbox.environment());
    first.start(QStringLiteral(TAVREL_RUNNER), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    // A started process has not necessarily claimed yet. A successful connection shows that it is
    // listening, so the kill hits a program that holds the role. SIGKILL cannot be caught and
    // leaves it no chance to clean up.
    ASSERT_TRUE(waitUntil(listening, std::chrono::seconds(30)));
    ::kill(pid_t(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(10000));
    // The lock is left behind, and so is the socket where it is a file.
    ASSERT_TRUE(QFileInfo::exists(sandbox.runtime() + "/tavrel-orvant.lock"));
    // An abstract socket has no file and disappears with its process, so there is nothing to look
    // for in that case.
    if (!next.isAbstractSocket()) {
        ASSERT_TRUE(QFileInfo::exists(next.socketPath()));
    }

    // The leftovers must not be taken for a running program: the claim has to succeed although the
    // lock file still exists.
    EXPECT_EQ(next.claim({}), SingleInstance::Role::primary) << next.failure().toStdString();
}

} // namespace
} // namespace tavrel::testing
