#pragma once

#include "app/app_context.h"
#include "app/main_window.h"
#include "app/store/app_state.h"
#include "app/store/store.h"
#include "support/fake_clock.h"
#include "support/scripted_services.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tavrel::testing {

// The real window on the real store, reducers and storage (in a temporary folder), with only the
// clock, the file panels and the URL launcher replaced. The window is shown, on the home screen
// unless the test mounts another first screen.
class AppWindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Shows the window on its first screen: the home screen unless a test starts elsewhere.
    virtual void mountFirstScreen();
    // Adds to what the context is built from, before it is built.
    virtual void extendOptions(AppContextOptions &) {}

    Store &store() const { return m_context->store(); }
    const AppState &state() const { return *store().state(); }
    MainWindow &window() const { return m_context->window(); }
    AppContext &context() const { return *m_context; }
    Storage &storage() const { return *m_storage; }
    // A folder of the test's own for show files.
    std::filesystem::path folder() const { return m_root / "files"; }

    // The visible widget of that name, or null.
    QWidget *shown(const QString &name) const;
    template <class T> T *shownAs(const QString &name) const
    {
        return qobject_cast<T *>(shown(name));
    }
    QString textOf(const QString &name) const;
    // Clicks the visible, enabled button of that name; fails the test otherwise.
    void click(const QString &name);
    // Clicks the button of the alert on top whose label is text.
    void pressAlertButton(const QString &text);
    // Makes the window the active one: under Xvfb the keys reach only an active window.
    void activateForKeys();
    // A key as the user types it: to whatever holds the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The focus is on the visible widget of that name or inside it.
    bool focusInside(const QString &name) const;
    // Runs the event loop until the condition holds (background work finishing), 10 s at most.
    bool eventually(const std::function<bool()> &condition);
    // The same, moving the fake clock on by step on every turn.
    bool eventuallyAdvancing(const std::function<bool()> &condition,
                             std::chrono::milliseconds step = std::chrono::milliseconds(100));
    // The text of the notice showing, "" when none is.
    QString noticeText() const;
    // The message of the waiting dialog showing, "" when none is.
    QString waitingMessage() const;
    // Lets the notice showing run out, and any queued behind it.
    void dismissNotices();

    // Opens the file with the file manager's Open button, answering "Yes" to the question, and
    // waits until the show is loaded and its notice has gone.
    void openThroughTheWindow(const std::filesystem::path &file);

    FakeClock m_clock;
    ScriptedFilePanels m_panels;
    ScriptedUrlLauncher m_urls;
    int m_closeLoggingCalls = 0;
    std::vector<std::string> m_asyncErrors;

private:
    QTemporaryDir m_dir;
    std::filesystem::path m_root;
    std::shared_ptr<Storage> m_storage;
    std::unique_ptr<AppContext> m_context;
};

} // namespace tavrel::testing
