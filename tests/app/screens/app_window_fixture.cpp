/*
 * Runs each test against the application window on real storage in a temporary folder, with time
 * driven by a fake clock. SetUp builds storage first, then the context that points at it, then
 * shows the first screen; TearDown undoes this in reverse. The helpers find widgets by object name
 * among the visible ones, act on them with simulated mouse and key events, and wait by polling a
 * condition. Errors from background work and Qt font warnings are gathered along the way, and
 * either kind fails the test in TearDown.
 */
#include "app_window_fixture.h"

#include "support/scratch_user_folders.h"

#include "core/async/background_work.h"
#include "core/logging/logging_manager.h"
#include "core/storage/storage.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QTest>

namespace tavrel::testing {

namespace fs = std::filesystem;

namespace {

// Registered during static initialisation, so it is in place before any test runs. GoogleTest
// takes ownership of the object and deletes it.
[[maybe_unused]] ::testing::Environment *const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ScratchUserFolders);

// Qt's complaints about fonts asked for with an impossible size: each is a size worked out wrong.
std::vector<std::string> g_fontWarnings;
QtMessageHandler g_previousHandler = nullptr;

// Qt takes a plain function pointer here, so the warnings and the earlier handler have to live at
// file level. Messages are passed on, so recording does not silence them.
void recordFontWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("QFont::")))
        g_fontWarnings.push_back(message.toStdString());
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

void AppWindowTest::SetUp()
{
    // The list outlives each test object, so warnings from the previous test must go before
    // recording starts.
    g_fontWarnings.clear();
    g_previousHandler = qInstallMessageHandler(recordFontWarnings);
    ASSERT_TRUE(m_dir.isValid());
    m_root = fs::path(m_dir.path().toStdString());
    fs::create_directories(folder());
    m_storage = waitForResult(Storage::create(m_root / "tmp"));
    ASSERT_TRUE(m_storage);

    AppContextOptions options;
    options.storage = m_storage.get();
    options.clock = &m_clock;
    options.filePanels = &m_panels;
    options.urlLauncher = &m_urls;
    // Counts the call and returns a finished future, so a shutdown that waits for logging to close
    // can go on at once.
    options.closeLogging = [this] {
        ++m_closeLoggingCalls;
        return QtFuture::makeReadyFuture();
    };
    options.onAsyncError = [this](std::string_view name, std::exception_ptr error) {
        m_asyncErrors.push_back(std::string(name) + ": " + describeException(error));
    };
    // Runs after the defaults are set and before the options are moved away, so an override can
    // add to them or replace them.
    extendOptions(options);
    m_context = std::make_unique<AppContext>(std::move(options));
    mountFirstScreen();
}

void AppWindowTest::mountFirstScreen()
{
    m_context->showHome();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    // The window view sets the window up on the next turn of the event loop.
    ASSERT_TRUE(eventually([&] { return state().windowState->size.width() > 0; }));
}

void AppWindowTest::TearDown()
{
    // The streamed front() is evaluated only when the check fails, which is when the list has an
    // entry.
    EXPECT_TRUE(m_asyncErrors.empty()) << m_asyncErrors.front();
    // The context was given a raw pointer to the storage, so it has to go first. The font check
    // comes last, so that warnings raised while the window is destroyed count too.
    m_context.reset();
    m_storage.reset();
    qInstallMessageHandler(g_previousHandler);
    EXPECT_TRUE(g_fontWarnings.empty()) << g_fontWarnings.front();
}

QWidget *AppWindowTest::shown(const QString &name) const
{
    // Several widgets may share a name, for example on pages that are hidden, so the first visible
    // match wins.
    for (QWidget *widget : window().findChildren<QWidget *>(name)) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

QString AppWindowTest::textOf(const QString &name) const
{
    // With nothing shown the casts yield null and the result is an empty string, the same as for a
    // widget that is neither label nor button.
    QWidget *widget = shown(name);
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    return {};
}

void AppWindowTest::click(const QString &name)
{
    // A failed ASSERT leaves only this helper, not the calling test. A caller that must stop has
    // to check HasFatalFailure itself.
    auto *button = shownAs<QAbstractButton>(name);
    ASSERT_TRUE(button) << name.toStdString() << " is not shown";
    ASSERT_TRUE(button->isEnabled()) << name.toStdString() << " is disabled";
    QTest::mouseClick(button, Qt::LeftButton);
}

void AppWindowTest::pressAlertButton(const QString &text)
{
    QWidget *alert = shown(QStringLiteral("dialog.alert"));
    ASSERT_TRUE(alert) << "no alert shows";
    // Buttons are numbered from 0 without gaps. The loop ends at the matching label or at the
    // first number with no button: with two buttons and no match, it fails at i = 2.
    for (int i = 0;; ++i) {
        auto *button =
            alert->findChild<QAbstractButton *>(QStringLiteral("dialog.alert.button%1").arg(i));
        ASSERT_TRUE(button) << "the alert has no button " << text.toStdString();
        if (button->text() == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
}

void AppWindowTest::activateForKeys()
{
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
}

void AppWindowTest::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus) << "nothing holds the focus";
    QTest::keyClick(focus, key, modifiers);
}

bool AppWindowTest::focusInside(const QString &name) const
{
    QWidget *owner = shown(name);
    QWidget *focus = QApplication::focusWidget();
    // isAncestorOf does not count a widget as its own ancestor, hence the separate comparison.
    return owner && focus && (focus == owner || owner->isAncestorOf(focus));
}

bool AppWindowTest::eventually(const std::function<bool()> &condition)
{
    return waitUntil(condition, std::chrono::seconds(10));
}

bool AppWindowTest::eventuallyAdvancing(const std::function<bool()> &condition,
                                        std::chrono::milliseconds step)
{
    // The condition is tested before the clock moves, so one that already holds costs no fake
    // time. At the default step, a timer of 3000 ms comes due after 30 unsuccessful turns.
    return eventually([&] {
        if (condition())
            return true;
        m_clock.advance(step);
        return false;
    });
}

QString AppWindowTest::noticeText() const
{
    return textOf(QStringLiteral("notice.text"));
}

QString AppWindowTest::waitingMessage() const
{
    return textOf(QStringLiteral("dialog.waiting.message"));
}

void AppWindowTest::dismissNotices()
{
    // Gives up quietly after 10 steps, or 50 s of fake time, so a notice that never leaves cannot
    // hang the test.
    for (int i = 0; i < 10 && shown(QStringLiteral("notice")); ++i)
        m_clock.advance(std::chrono::seconds(5));
}

void AppWindowTest::openThroughTheWindow(const fs::path &file)
{
    click(QStringLiteral("home.rail.fileManager"));
    // The answer must be queued before the click that makes the file panel ask for it.
    m_panels.queueOpenFile(file.string());
    click(QStringLiteral("fileManager.open"));
    ASSERT_TRUE(eventually([&] { return shown(QStringLiteral("dialog.alert")) != nullptr; }));
    pressAlertButton(QStringLiteral("Yes"));
    // Both the path and the notice are awaited, because the notice has to be up before
    // dismissNotices can clear it.
    ASSERT_TRUE(eventuallyAdvancing([&] {
        return state().fileState->currentFilePath == file.string() &&
               noticeText() == QStringLiteral("Show File Loaded");
    }));
    dismissNotices();
}

} // namespace tavrel::testing
