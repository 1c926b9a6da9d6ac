/*
 * Replaces the services the app store asks for dialogs, notices and file panels with scripted ones
 * that record each request and answer from queues. Most answers are ready at once, but alerts
 * without a queued answer and held font dialogs stay open until the test finishes them. Alerts and
 * waiting dialogs also enter a shared DialogStack, and opening and closing times come from the
 * FakeClock, so tests can check what was open, in what order and for how long. Handles and pending
 * alerts refer to their records by index, since the record vectors may reallocate as they grow.
 */
#include "support/scripted_services.h"

#include "app/store/app_store_services.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace tavrel::testing {

namespace {

template <class T> QFuture<T> readyFuture(T value)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return future;
}

// Gives the fallback only for an empty queue. With an optional T and an empty fallback, a queued
// nullopt looks the same to the caller but still uses up its place.
template <class T> T takeFront(std::deque<T> &queue, T fallback)
{
    if (queue.empty())
        return fallback;
    T front = std::move(queue.front());
    queue.pop_front();
    return front;
}

// The next answer, or no result; emplaced rather than moved whole, which GCC 12 misreads as a
// read of an empty optional's payload.
template <class T> std::optional<T> takeAnswer(std::deque<std::optional<T>> &queue)
{
    std::optional<T> answer;
    if (queue.empty())
        return answer;
    if (queue.front())
        answer.emplace(std::move(*queue.front()));
    queue.pop_front();
    return answer;
}

// Appends the titles to the arguments in the container's order: a set of strings comes out sorted,
// a vector of dividers as given. With "row" and the set {"b", "a"} the result is "row", "a", "b".
template <class T>
std::vector<std::string> withTitles(std::vector<std::string> arguments, const T &titled)
{
    for (const auto &item : titled) {
        if constexpr (std::is_convertible_v<decltype(item), std::string>)
            arguments.push_back(item);
        else
            arguments.push_back(item.title);
    }
    return arguments;
}

} // namespace

// Ids are not reused after a removal, so an old id cannot hit a newer entry of the same name.
int DialogStack::push(std::string name)
{
    const int id = m_nextId++;
    m_entries.push_back({id, std::move(name)});
    return id;
}

// Takes the entry out wherever it stands, as dialogs need not close in the reverse order of
// opening; an unknown id changes nothing.
void DialogStack::remove(int id)
{
    std::erase_if(m_entries, [id](const Entry &entry) { return entry.id == id; });
}

bool DialogStack::contains(int id) const
{
    return std::ranges::any_of(m_entries, [id](const Entry &entry) { return entry.id == id; });
}

// From the earliest opened to the latest.
std::vector<std::string> DialogStack::names() const
{
    std::vector<std::string> names;
    for (const Entry &entry : m_entries)
        names.push_back(entry.name);
    return names;
}

// Records the alert and puts it on the stack even when a queued answer closes it at once. A queued
// nullopt closes it without a button, whereas an empty queue leaves it open for answerOpenAlert.
QFuture<std::optional<int>> ScriptedAppDialogs::showAlert(AlertContent alert)
{
    // Built before the alert is moved into its record; an alert without a title is named by its
    // text.
    const std::string name = "alert:" + (alert.title.empty() ? alert.text : alert.title);
    alerts.push_back({std::move(alert), m_clock.elapsed(), std::nullopt, std::nullopt});
    PendingAlert pending{alerts.size() - 1, m_stack.push(name),
                         std::make_shared<QPromise<std::optional<int>>>()};
    // Taken first, because the pending entry is moved away in both branches below.
    QFuture<std::optional<int>> future = pending.promise->future();
    pending.promise->start();
    if (!m_alertAnswers.empty()) {
        const std::optional<int> answer = takeFront(m_alertAnswers, std::optional<int>());
        close(std::move(pending), answer);
    } else {
        m_pending.push_back(std::move(pending));
    }
    return future;
}

// Answers the alert opened last. False when none is open.
bool ScriptedAppDialogs::answerOpenAlert(std::optional<int> button)
{
    if (m_pending.empty())
        return false;
    PendingAlert pending = std::move(m_pending.back());
    // Off the list before the promise finishes, since a continuation may run inside finish() and
    // show or answer another alert.
    m_pending.pop_back();
    close(std::move(pending), button);
    return true;
}

std::size_t ScriptedAppDialogs::openAlertCount() const
{
    return m_pending.size();
}

// The record and the stack are brought up to date before the promise finishes, so a continuation
// already sees this alert as closed. The reference into alerts must not be used after finish(), as
// a new alert can reallocate the vector.
void ScriptedAppDialogs::close(PendingAlert pending, std::optional<int> button)
{
    ShownAlert &alert = alerts[pending.index];
    alert.closedAt = m_clock.elapsed();
    alert.answer = button;
    m_stack.remove(pending.stackId);
    pending.promise->addResult(button);
    pending.promise->finish();
}

// Holding comes first: a held dialog leaves the queued answers untouched. Otherwise the next
// queued result or error is given, and with none queued every requested font is reported as
// loaded.
QFuture<std::optional<LoadingFontsDialogResult>>
ScriptedAppDialogs::showLoadingFontsDialog(std::vector<FontModel> fonts)
{
    fontsDialogs.push_back(fonts);
    if (m_holdFonts) {
        auto promise = std::make_shared<QPromise<std::optional<LoadingFontsDialogResult>>>();
        promise->start();
        m_heldFonts.push_back(promise);
        return promise->future();
    }
    if (m_fontsAnswers.empty()) {
        LoadingFontsDialogResult all;
        for (const FontModel &font : fonts)
            all.loadedFontUids.push_back(font.ref.uid);
        return readyFuture(std::optional<LoadingFontsDialogResult>(std::move(all)));
    }
    FontsAnswer answer = std::move(m_fontsAnswers.front());
    m_fontsAnswers.pop_front();
    if (answer.error) {
        QPromise<std::optional<LoadingFontsDialogResult>> promise;
        QFuture<std::optional<LoadingFontsDialogResult>> future = promise.future();
        promise.start();
        // The future finishes with the exception, which is thrown again at whoever reads the
        // result.
        promise.setException(answer.error);
        promise.finish();
        return future;
    }
    return readyFuture(std::move(answer.result));
}

// Finishes the held dialog that was opened first, unlike answerOpenAlert, which takes the last.
// False when none is held.
bool ScriptedAppDialogs::finishHeldFontsDialog(std::optional<LoadingFontsDialogResult> result)
{
    if (m_heldFonts.empty())
        return false;
    const auto promise = m_heldFonts.front();
    // The local copy keeps the promise alive while its continuations run, and the queue is already
    // free for a new held dialog.
    m_heldFonts.pop_front();
    promise->addResult(std::move(result));
    promise->finish();
    return true;
}

void ScriptedAppDialogs::queueFontsResult(std::optional<LoadingFontsDialogResult> result)
{
    m_fontsAnswers.push_back({std::move(result), nullptr});
}

// The error joins the same queue as the results, so answers queued earlier are given before it.
void ScriptedAppDialogs::failNextFontsDialog(std::exception_ptr error)
{
    m_fontsAnswers.push_back({std::nullopt, std::move(error)});
}

namespace {

// The handle to one waiting dialog. It shares ownership of the records but holds plain references
// to the clock and the stack, which must outlive it. Destroying it without close() leaves its
// record open.
class ScriptedOpenDialog final : public OpenDialog
{
public:
    ScriptedOpenDialog(FakeClock &clock, DialogStack &stack,
                       std::shared_ptr<std::vector<WaitingDialogRecord>> records, std::size_t index,
                       int stackId)
        : m_clock(clock), m_stack(stack), m_records(std::move(records)), m_index(index),
          m_stackId(stackId)
    {}

    void close() override
    {
        WaitingDialogRecord &record = m_records->at(m_index);
        // Repeated calls are counted too, but only the first sets the closing time and leaves the
        // stack.
        ++record.closeCalls;
        if (record.closedAt)
            return;
        record.closedAt = m_clock.elapsed();
        m_stack.remove(m_stackId);
    }
    bool isOpen() const override { return !m_records->at(m_index).closedAt; }

private:
    FakeClock &m_clock;
    DialogStack &m_stack;
    std::shared_ptr<std::vector<WaitingDialogRecord>> m_records;
    std::size_t m_index;
    int m_stackId;
};

} // namespace

std::unique_ptr<OpenDialog>
ScriptedWaitingDialogs::openGeneralWaitingDialog(std::string message,
                                                 std::optional<std::string> subMessage)
{
    // Must come before the message is moved into the record.
    const int stackId = m_stack.push("waiting:" + message);
    records->push_back(
        {std::move(message), std::move(subMessage), m_clock.elapsed(), std::nullopt, 0});
    return std::make_unique<ScriptedOpenDialog>(m_clock, m_stack, records, records->size() - 1,
                                                stackId);
}

// The dialog closes when the feed ends, whether it succeeds or throws. A failure is swallowed
// here: the returned future finishes normally, and the error is seen only through the feed itself.
QFuture<void> ScriptedWaitingDialogs::showStreamProgressDialog(QFuture<void> feed,
                                                               std::string firstSubMessage)
{
    streamSubMessages.push_back(std::move(firstSubMessage));
    streamFeeds.push_back(feed);
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> closed = promise->future();
    promise->start();
    // Both continuations own the promise, which has to live until one of them runs.
    feed.then([promise] { promise->finish(); }).onFailed([promise] { promise->finish(); });
    return closed;
}

std::size_t ScriptedWaitingDialogs::openCount() const
{
    return std::size_t(std::ranges::count_if(
        *records, [](const WaitingDialogRecord &record) { return !record.closedAt; }));
}

// Adds one entry to each of two lists that must stay the same length, as a notice's index in shown
// also finds its closing time.
void ScriptedNotices::show(Notice notice)
{
    shown.push_back({std::move(notice), m_clock.elapsed()});
    m_closedAt->push_back(std::nullopt);
}

namespace {

// The handle to one notice. Closing it sets the time once and does not call the notice's onClosed,
// unlike pressAction and runOut.
class ScriptedOpenNotice final : public OpenDialog
{
public:
    ScriptedOpenNotice(FakeClock &clock,
                       std::shared_ptr<std::vector<std::optional<milliseconds>>> closedAt,
                       std::size_t index)
        : m_clock(clock), m_closedAt(std::move(closedAt)), m_index(index)
    {}
    void close() override
    {
        if (isOpen())
            m_closedAt->at(m_index) = m_clock.elapsed();
    }
    bool isOpen() const override { return !m_closedAt->at(m_index); }

private:
    FakeClock &m_clock;
    std::shared_ptr<std::vector<std::optional<milliseconds>>> m_closedAt;
    std::size_t m_index;
};

} // namespace

std::unique_ptr<OpenDialog> ScriptedNotices::open(Notice notice)
{
    show(std::move(notice));
    return std::make_unique<ScriptedOpenNotice>(m_clock, m_closedAt, shown.size() - 1);
}

std::optional<milliseconds> ScriptedNotices::closedAt(std::size_t index) const
{
    return m_closedAt->at(index);
}

// Plays a press on the notice's action: it closes, onClosed gets true, and then onPressed runs. On
// a notice that is already closed only onPressed runs. Throws for an unknown index or a notice
// without an action.
void ScriptedNotices::pressAction(std::size_t index)
{
    const Notice &notice = shown.at(index).notice;
    if (!notice.action)
        throw std::logic_error("The notice has no action.");
    // Copied because a callback may show another notice, which can reallocate shown and leave the
    // reference above dangling.
    const std::function<void()> onPressed = notice.action->onPressed;
    const std::function<void(bool)> onClosed = notice.onClosed;
    const bool wasOpen = !m_closedAt->at(index);
    if (wasOpen)
        m_closedAt->at(index) = m_clock.elapsed();
    if (wasOpen && onClosed)
        onClosed(true);
    if (onPressed)
        onPressed();
}

// Plays the end of the notice's display time: onClosed gets false. Nothing happens when it is
// already closed, so onClosed is not called twice.
void ScriptedNotices::runOut(std::size_t index)
{
    if (m_closedAt->at(index))
        return;
    m_closedAt->at(index) = m_clock.elapsed();
    // This is a copy as well, for the same reason as in pressAction.
    if (const std::function<void(bool)> onClosed = shown.at(index).notice.onClosed)
        onClosed(false);
}

std::vector<std::string> ScriptedNotices::messages() const
{
    std::vector<std::string> messages;
    for (const ShownNotice &notice : shown)
        messages.push_back(notice.notice.message);
    return messages;
}

QFuture<FileResult> ScriptedFilePanels::showOpenFileDialog(std::vector<FileType> fileTypes,
                                                           std::string confirmButtonText,
                                                           std::string directoryPath)
{
    openCalls.push_back(
        {std::move(fileTypes), std::move(confirmButtonText), std::move(directoryPath)});
    // An empty queue and a queued nullopt both count as cancelling the panel, which gives a
    // default FileResult.
    const std::optional<std::string> path = takeFront(m_openFiles, std::optional<std::string>());
    if (!path)
        return readyFuture(FileResult{});
    return readyFuture(FileResult{true, path, path});
}

QFuture<std::optional<std::string>>
ScriptedFilePanels::showSaveFileDialog(std::vector<FileType> fileTypes,
                                       std::optional<std::string> suggestedName)
{
    saveCalls.push_back({std::move(fileTypes), std::move(suggestedName)});
    return readyFuture(takeFront(m_savePaths, std::optional<std::string>()));
}

QFuture<std::optional<std::string>>
ScriptedFilePanels::showOpenDirectoryDialog(std::string confirmButtonText,
                                            std::optional<std::string> initialDirectoryPath)
{
    directoryCalls.push_back(std::move(confirmButtonText));
    directoryStarts.push_back(std::move(initialDirectoryPath));
    return readyFuture(takeFront(m_directories, std::optional<std::string>()));
}

void ScriptedFilePanels::queueOpenFile(std::optional<std::string> path)
{
    m_openFiles.push_back(std::move(path));
}

QFuture<std::optional<AddNewArtistDialogResult>>
ScriptedSetupDialogs::showAddNewArtistDialog(AddNewArtistDialogResult typed)
{
    // What was typed is only recorded, a missing headshot as ""; the answer comes from the queue
    // and does not depend on it.
    calls.push_back(
        {"addNewArtist", {typed.name, typed.headshotFile ? typed.headshotFile->string() : ""}});
    return readyFuture(takeFront(m_artists, std::optional<AddNewArtistDialogResult>()));
}

QFuture<std::optional<AddNewTrackDialogResult>>
ScriptedSetupDialogs::showAddNewTrackDialog(std::set<std::string> existingInternalTitles)
{
    calls.push_back({"addNewTrack", withTitles({}, existingInternalTitles)});
    return readyFuture(takeFront(m_tracks, std::optional<AddNewTrackDialogResult>()));
}

QFuture<std::optional<bool>> ScriptedSetupDialogs::showDeleteActorDialog(std::string name)
{
    calls.push_back({"deleteActor", {std::move(name)}});
    // The delete dialogs for actors, tracks, dividers and subtitle fields share this queue, so
    // confirmations must be queued in the order the dialogs will appear.
    return readyFuture(takeFront(m_confirmations, std::optional<bool>()));
}

QFuture<std::optional<bool>> ScriptedSetupDialogs::showDeleteTrackDialog(std::string name)
{
    calls.push_back({"deleteTrack", {std::move(name)}});
    return readyFuture(takeFront(m_confirmations, std::optional<bool>()));
}

QFuture<std::optional<std::string>>
ScriptedSetupDialogs::showInsertDividerDialog(std::string listWord,
                                              std::set<std::string> existingTitles)
{
    calls.push_back({"insertDivider", withTitles({std::move(listWord)}, existingTitles)});
    // Inserting and editing a divider and renaming a subtitle field likewise share one queue of
    // texts.
    return readyFuture(takeFront(m_texts, std::optional<std::string>()));
}

QFuture<std::optional<std::string>>
ScriptedSetupDialogs::showEditDividerDialog(std::string currentTitle,
                                            std::set<std::string> otherTitles)
{
    calls.push_back({"editDivider", withTitles({std::move(currentTitle)}, otherTitles)});
    return readyFuture(takeFront(m_texts, std::optional<std::string>()));
}

QFuture<std::optional<bool>> ScriptedSetupDialogs::showDeleteDividerDialog(std::string title)
{
    calls.push_back({"deleteDivider", {std::move(title)}});
    return readyFuture(takeFront(m_confirmations, std::optional<bool>()));
}

QFuture<std::optional<std::vector<TrackIndexDivider>>>
ScriptedSetupDialogs::showReorderTrackDividersDialog(std::vector<TrackIndexDivider> dividers)
{
    calls.push_back({"reorderTrackDividers", withTitles({}, dividers)});
    return readyFuture(takeAnswer(m_trackDividers));
}

QFuture<std::optional<std::vector<ActorIndexDivider>>>
ScriptedSetupDialogs::showReorderActorDividersDialog(std::vector<ActorIndexDivider> dividers)
{
    calls.push_back({"reorderActorDividers", withTitles({}, dividers)});
    return readyFuture(takeAnswer(m_actorDividers));
}

QFuture<std::optional<std::string>>
ScriptedSetupDialogs::showRenameSubtitleFieldDialog(std::string fieldName)
{
    calls.push_back({"renameSubtitleField", {std::move(fieldName)}});
    return readyFuture(takeFront(m_texts, std::optional<std::string>()));
}

QFuture<std::optional<bool>>
ScriptedSetupDialogs::showDeleteSubtitleFieldDialog(std::string fieldName)
{
    calls.push_back({"deleteSubtitleField", {std::move(fieldName)}});
    return readyFuture(takeFront(m_confirmations, std::optional<bool>()));
}

// Hands out pointers to its own members, so this object must stay in place and outlive every use
// of the services.
void ScriptedServices::install(AppStoreServices &services)
{
    services.dialogs = &dialogs;
    services.waitingDialogs = &waitingDialogs;
    services.notices = &notices;
    services.filePanels = &filePanels;
    services.urlLauncher = &urlLauncher;
    services.setupDialogs = &setupDialogs;
}

} // namespace tavrel::testing
