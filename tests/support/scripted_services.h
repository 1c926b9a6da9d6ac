#pragma once

#include "app/services/app_dialogs.h"
#include "app/services/file_panels.h"
#include "app/services/notices.h"
#include "app/services/setup_dialogs.h"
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
#include <set>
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
    AlertContent content;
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

    QFuture<std::optional<int>> showAlert(AlertContent alert) override;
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
    // The feeds of the progress dialogs, in the order shown.
    std::vector<QFuture<void>> streamFeeds;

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

// Every notice counts as shown at once; one opened with open() stays open until its handle or
// pressAction closes it.
class ScriptedNotices final : public Notices
{
public:
    explicit ScriptedNotices(FakeClock &clock) : m_clock(clock) {}
    void show(Notice notice) override;
    std::unique_ptr<OpenDialog> open(Notice notice) override;
    std::vector<std::string> messages() const;

    // When the notice shown[index] was closed; none while open or when shown without a handle.
    std::optional<milliseconds> closedAt(std::size_t index) const;
    // Presses the action of shown[index] as the notice host would: closes it, then runs it.
    void pressAction(std::size_t index);
    // Ends shown[index] as its running out would; its onClosed hears false.
    void runOut(std::size_t index);

    std::vector<ShownNotice> shown;

private:
    FakeClock &m_clock;
    // Shared with the handles, so a handle may outlive this object.
    std::shared_ptr<std::vector<std::optional<milliseconds>>> m_closedAt =
        std::make_shared<std::vector<std::optional<milliseconds>>>();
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
    // The start folder each choose-folder panel was given.
    std::vector<std::optional<std::string>> directoryStarts;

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

struct SetupDialogCall
{
    // "addNewArtist", "addNewTrack", "deleteActor", "deleteTrack", "insertDivider",
    // "editDivider", "deleteDivider", "reorderTrackDividers", "reorderActorDividers",
    // "renameSubtitleField", "deleteSubtitleField".
    std::string dialog;
    // What the dialog was given, in parameter order; a set or a list of separators adds its
    // titles one by one, the artist dialog's typed values their name and photo ("" for none).
    std::vector<std::string> arguments;
};

// Each setup dialog gives the next queued answer of its kind at once; with none queued it
// counts as dismissed (no result).
class ScriptedSetupDialogs final : public SetupDialogs
{
public:
    QFuture<std::optional<AddNewArtistDialogResult>>
    showAddNewArtistDialog(AddNewArtistDialogResult typed) override;
    QFuture<std::optional<AddNewTrackDialogResult>>
    showAddNewTrackDialog(std::set<std::string> existingInternalTitles) override;
    QFuture<std::optional<bool>> showDeleteActorDialog(std::string name) override;
    QFuture<std::optional<bool>> showDeleteTrackDialog(std::string name) override;
    QFuture<std::optional<std::string>>
    showInsertDividerDialog(std::string listWord, std::set<std::string> existingTitles) override;
    QFuture<std::optional<std::string>>
    showEditDividerDialog(std::string currentTitle, std::set<std::string> otherTitles) override;
    QFuture<std::optional<bool>> showDeleteDividerDialog(std::string title) override;
    QFuture<std::optional<std::vector<TrackIndexDivider>>>
    showReorderTrackDividersDialog(std::vector<TrackIndexDivider> dividers) override;
    QFuture<std::optional<std::vector<ActorIndexDivider>>>
    showReorderActorDividersDialog(std::vector<ActorIndexDivider> dividers) override;
    QFuture<std::optional<std::string>>
    showRenameSubtitleFieldDialog(std::string fieldName) override;
    QFuture<std::optional<bool>> showDeleteSubtitleFieldDialog(std::string fieldName) override;

    void queueArtist(std::optional<AddNewArtistDialogResult> answer)
    {
        m_artists.push_back(std::move(answer));
    }
    void queueTrack(std::optional<AddNewTrackDialogResult> answer)
    {
        m_tracks.push_back(std::move(answer));
    }
    // The delete confirmations of artists, tracks, separators and subtitle fields.
    void queueConfirmation(std::optional<bool> answer) { m_confirmations.push_back(answer); }
    // The separator title dialogs and the subtitle field rename.
    void queueText(std::optional<std::string> answer) { m_texts.push_back(std::move(answer)); }
    void queueTrackDividers(std::optional<std::vector<TrackIndexDivider>> answer)
    {
        m_trackDividers.push_back(std::move(answer));
    }
    void queueActorDividers(std::optional<std::vector<ActorIndexDivider>> answer)
    {
        m_actorDividers.push_back(std::move(answer));
    }

    std::vector<SetupDialogCall> calls;

private:
    std::deque<std::optional<AddNewArtistDialogResult>> m_artists;
    std::deque<std::optional<AddNewTrackDialogResult>> m_tracks;
    std::deque<std::optional<bool>> m_confirmations;
    std::deque<std::optional<std::string>> m_texts;
    std::deque<std::optional<std::vector<TrackIndexDivider>>> m_trackDividers;
    std::deque<std::optional<std::vector<ActorIndexDivider>>> m_actorDividers;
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
    ScriptedSetupDialogs setupDialogs;
};

} // namespace tavrel::testing
