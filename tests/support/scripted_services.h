#pragma once

#include "app/services/app_dialogs.h"
#include "app/services/file_panels.h"
#include "app/services/notices.h"
#include "app/services/url_launcher.h"
#include "app/services/waiting_dialogs.h"
#include "support/fake_clock.h"

#include <QFuture>
#include <QPromise>
#include <QUrl>

#include <chrono>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrel {
struct AppStoreServices;
}

namespace tavrel::testing {

using std::chrono::milliseconds;

// The dialogs open in the scripted window, bottom to top, as a dialog host would stack them.
class DialogStack final
{
public:
    int push(std::string name);
    // Removes exactly that dialog, wherever it is in the stack.
    void remove(int id);
    bool contains(int id) const;
    // The names of the open dialogs, bottom first: "alert:<title or text>",
    // "waiting:<message>", "loadingFonts".
    std::vector<std::string> names() const;

private:
    struct Entry
    {
        int id;
        std::string name;
    };
    int m_nextId = 1;
    std::vector<Entry> m_entries;
};

struct ShownAlert
{
    AlertSpec spec;
    milliseconds shownAt{0};
    std::optional<milliseconds> closedAt;
    std::optional<int> answer;
};

// Alerts are answered from a queue in order; an alert with no answer queued stays open until
// the test answers it. The loading-fonts dialog loads every font unless told otherwise.
class ScriptedAppDialogs final : public AppDialogs
{
public:
    ScriptedAppDialogs(FakeClock &clock, DialogStack &stack) : m_clock(clock), m_stack(stack) {}

    QFuture<std::optional<int>> showAlert(AlertSpec spec) override;
    QFuture<std::optional<LoadingFontsDialogResult>>
    showLoadingFontsDialog(std::vector<FontModel> fonts) override;

    void queueAlertAnswer(std::optional<int> button) { m_alertAnswers.push_back(button); }
    // Answers the alert on top of the ones still open; false when none is open.
    bool answerOpenAlert(std::optional<int> button);
    std::size_t openAlertCount() const;

    // The next loading-fonts dialog closes with this result (nullopt: dismissed) or fails.
    void queueFontsResult(std::optional<LoadingFontsDialogResult> result);
    void failNextFontsDialog(std::exception_ptr error);
    // While held, loading-fonts dialogs stay open until finishHeldFontsDialog closes the oldest.
    void holdFontsDialogs(bool hold) { m_holdFonts = hold; }
    bool finishHeldFontsDialog(std::optional<LoadingFontsDialogResult> result);

    std::vector<ShownAlert> alerts;
    std::vector<std::vector<FontModel>> fontsDialogs;

private:
    struct PendingAlert
    {
        std::size_t index;
        int stackId;
        std::shared_ptr<QPromise<std::optional<int>>> promise;
    };
    struct FontsAnswer
    {
        std::optional<LoadingFontsDialogResult> result;
        std::exception_ptr error;
    };
    void close(PendingAlert pending, std::optional<int> button);

    FakeClock &m_clock;
    DialogStack &m_stack;
    std::deque<std::optional<int>> m_alertAnswers;
    std::vector<PendingAlert> m_pending;
    std::deque<FontsAnswer> m_fontsAnswers;
    bool m_holdFonts = false;
    std::deque<std::shared_ptr<QPromise<std::optional<LoadingFontsDialogResult>>>> m_heldFonts;
};

struct WaitingDialogRecord
{
    std::string message;
    std::optional<std::string> subMessage;
    milliseconds openedAt{0};
    std::optional<milliseconds> closedAt;
    int closeCalls = 0;
};

class ScriptedWaitingDialogs final : public WaitingDialogs
{
public:
    ScriptedWaitingDialogs(FakeClock &clock, DialogStack &stack) : m_clock(clock), m_stack(stack) {}

    std::unique_ptr<OpenDialog>
    openGeneralWaitingDialog(std::string message, std::optional<std::string> subMessage) override;
    // Finishes with the feed (its error is swallowed, as the dialog reports it itself).
    QFuture<void> showStreamProgressDialog(QFuture<void> feed,
                                           std::string firstSubMessage) override;

    // Records shared with the handles, so a handle may outlive this object.
    std::shared_ptr<std::vector<WaitingDialogRecord>> records =
        std::make_shared<std::vector<WaitingDialogRecord>>();
    std::vector<std::string> streamSubMessages;

    const WaitingDialogRecord &record(std::size_t index) const { return records->at(index); }
    std::size_t openCount() const;

private:
    FakeClock &m_clock;
    DialogStack &m_stack;
};

struct ShownNotice
{
    Notice notice;
    milliseconds shownAt{0};
};

class ScriptedNotices final : public Notices
{
public:
    explicit ScriptedNotices(FakeClock &clock) : m_clock(clock) {}
    void show(Notice notice) override;
    std::vector<std::string> messages() const;

    std::vector<ShownNotice> shown;

private:
    FakeClock &m_clock;
};

struct OpenPanelCall
{
    std::vector<FileType> fileTypes;
    std::string confirmButtonText;
    std::string directoryPath;
};

struct SavePanelCall
{
    std::vector<FileType> fileTypes;
    std::optional<std::string> suggestedName;
};

// Each panel gives the next queued answer; with none queued it counts as cancelled.
class ScriptedFilePanels final : public FilePanels
{
public:
    QFuture<FileResult> showOpenFileDialog(std::vector<FileType> fileTypes,
                                           std::string confirmButtonText,
                                           std::string directoryPath = {}) override;
    QFuture<std::optional<std::string>>
    showSaveFileDialog(std::vector<FileType> fileTypes,
                       std::optional<std::string> suggestedName) override;
    QFuture<std::optional<std::string>>
    showOpenDirectoryDialog(std::string confirmButtonText,
                            std::optional<std::string> initialDirectoryPath = {}) override;

    void queueOpenFile(std::optional<std::string> path);
    void queueSavePath(std::optional<std::string> path) { m_savePaths.push_back(std::move(path)); }
    void queueDirectory(std::optional<std::string> path)
    {
        m_directories.push_back(std::move(path));
    }

    std::vector<OpenPanelCall> openCalls;
    std::vector<SavePanelCall> saveCalls;
    std::vector<std::string> directoryCalls;

private:
    std::deque<std::optional<std::string>> m_openFiles;
    std::deque<std::optional<std::string>> m_savePaths;
    std::deque<std::optional<std::string>> m_directories;
};

class ScriptedUrlLauncher final : public UrlLauncher
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened.push_back(url);
        return result;
    }
    std::vector<QUrl> opened;
    bool result = true;
};

// The whole scripted window on one fake clock.
class ScriptedServices final
{
public:
    explicit ScriptedServices(FakeClock &clock)
        : dialogs(clock, stack), waitingDialogs(clock, stack), notices(clock)
    {}
    ScriptedServices(const ScriptedServices &) = delete;
    ScriptedServices &operator=(const ScriptedServices &) = delete;

    // Points the window's services of the bundle at these fakes.
    void install(AppStoreServices &services);

    DialogStack stack;
    ScriptedAppDialogs dialogs;
    ScriptedWaitingDialogs waitingDialogs;
    ScriptedNotices notices;
    ScriptedFilePanels filePanels;
    ScriptedUrlLauncher urlLauncher;
};

} // namespace tavrel::testing
