/*
 * Tests undo and redo as a middleware that records state slices around certain actions and later
 * puts them back. The fixture places the replay middleware between two recorders and wraps the
 * reducer, so a test can see which actions enter the replay, which leave it and which are reduced.
 * The AppStoreChain tests use the chain built by makeAppStore instead, and also cover delayed
 * actions and the logging of their errors. State pointers are compared directly, because a
 * restored slice has to be the recorded object itself.
 */
#include "app/effects/middleware/replay_middleware.h"

#include "app/effects/app_store.h"
#include "app/effects/async/async_action.h"
#include "app/effects/middleware/async_action_runner.h"
#include "app/store/actions.h"
#include "app/store/app_state.h"
#include "app/store/store_test_support.h"
#include "core/async/delay.h"
#include "core/logging/logging_manager.h"
#include "core/models/copy_with.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrel {
namespace {

using testing::deliverPostedEvents;
using testing::FakeClock;
using testing::servicesWith;

SlideModel slideNamed(const std::string &uid)
{
    SlideModel slide;
    slide.uid = uid;
    slide.name = uid;
    return slide;
}

// The real root reducer, with just enough slide and editor handling to see what undo restores.
AppStatePtr editingReducer(const AppStatePtr &state, const Action &action)
{
    // Only the slides and editor slices get new objects here. The other slices keep their
    // pointers, which lets a test compare them by identity after an undo.
    if (const auto *add = action.as<AddNewSlide>()) {
        return copyWith(state, [&](AppState &s) {
            s.slidesState = copyWith(s.slidesState, [&](SlidesState &slides) {
                slides.slides.insert(add->slide.uid, add->slide);
            });
            s.editorState = copyWith(s.editorState, [&](SlideEditorState &editor) {
                editor.selectedSlideId = add->slide.uid;
            });
        });
    }
    if (const auto *tool = action.as<SelectTool>()) {
        return copyWith(state, [&](AppState &s) {
            s.editorState = copyWith(
                s.editorState, [&](SlideEditorState &editor) { editor.selectedTool = tool->tool; });
        });
    }
    if (action.is<ArrangeElements>()) { // stands for any edit that is not recorded
        return copyWith(state, [&](AppState &s) {
            s.slidesState = copyWith(s.slidesState, [&](SlidesState &slides) {
                // The uid is fixed and nothing is read from the action, so a test can look for
                // "arranged" to learn whether the unrecorded edit is still in the state.
                slides.slides.insert("arranged", slideNamed("arranged"));
            });
        });
    }
    return appStateReducer(state, action);
}

class ReplayTest : public ::testing::Test
{
protected:
    ReplayTest()
    {
        replay = std::make_shared<ReplayMiddleware>([this] { ++notices; });
        // The order matters: "before" sees what was dispatched, "after" sees what the replay lets
        // through or puts in its place. The async runner comes last, so asynchronous actions pass
        // the replay and both recorders first.
        std::vector<Middleware> chain;
        chain.push_back(recorder("before"));
        chain.push_back(replayMiddleware(replay));
        chain.push_back(recorder("after"));
        chain.push_back(asyncActionRunner);
        store = std::make_unique<Store>(
            AppState::initial(),
            [this](const AppStatePtr &state, const Action &action) {
                // Noted before reducing, so an action that changes nothing is listed as well.
                reduced.push_back(std::string(action.name()));
                return editingReducer(state, action);
            },
            std::move(chain), servicesWith(clock));
        subscription = store->subscribe([this](const AppStatePtr &) { ++notifications; });
    }

    // Notes the action under the given label and passes it on unchanged, so it does not affect
    // what the rest of the chain receives.
    Middleware recorder(const std::string &where)
    {
        return [this, where](Store &, const Action &action, const Next &next) {
            seen.push_back(where + " " + std::string(action.name()));
            next(action);
        };
    }

    // Delivers the pending events first, because subscribers are told through posted events and
    // the count would otherwise be too low. It then resets the counter, so each call reports only
    // what came since the last one.
    int countNotifications()
    {
        deliverPostedEvents();
        return std::exchange(notifications, 0);
    }

    std::size_t undoDepth() const { return replay->history().undoStack().size(); }
    std::size_t redoDepth() const { return replay->history().redoStack().size(); }
    const AppState &state() const { return *store->state(); }

    // Members are destroyed in reverse order, so the subscription goes before the store, and the
    // store before the clock its services were built with.
    FakeClock clock;
    std::shared_ptr<ReplayMiddleware> replay;
    std::unique_ptr<Store> store;
    Subscription subscription;
    std::vector<std::string> seen;
    std::vector<std::string> reduced;
    int notices = 0;
    int notifications = 0;
};

TEST_F(ReplayTest, UndoRestoresTheSlicesRecordedBeforeTheActionAndRedoReturnsThem)
{
    // The text tool is chosen before the recorded action, so the recorded editor slice holds text.
    // The pointer tool seen after the undo must therefore come from the undo itself.
    store->dispatch(SelectTool{SlideEditorTool::text, {}});
    const AppStatePtr beforeAdd = store->state();
    store->dispatch(AddNewSlide{slideNamed("s1")});
    const AppStatePtr afterAdd = store->state();
    const AppStatePtr showBefore = store->state();

    store->dispatch(Undo{});
    EXPECT_EQ(state().slidesState, beforeAdd->slidesState) << "the very slice, not a copy";
    EXPECT_EQ(state().editorState->selectedSlideId, "");
    EXPECT_EQ(state().editorState->selectedTool, SlideEditorTool::pointer)
        << "undo returns to the pointer tool";
    EXPECT_EQ(state().showState, showBefore->showState);
    EXPECT_EQ(state().navState, showBefore->navState);
    // Taken from the state just before the undo. Redo must bring back this object, with s1
    // selected and the text tool, and not the pointer tool the undo had set.
    const SlideEditorStatePtr editorAtUndo = afterAdd->editorState;

    store->dispatch(Redo{});
    EXPECT_EQ(state().slidesState, afterAdd->slidesState);
    EXPECT_EQ(state().editorState, editorAtUndo) << "redo restores the editor as it was";
    EXPECT_EQ(state().editorState->selectedTool, SlideEditorTool::text);
    EXPECT_EQ(undoDepth(), 1u);
    EXPECT_EQ(redoDepth(), 0u);
}

TEST_F(ReplayTest, UndoAndRedoNeverReachAReducerOnlyTheReplayDoes)
{
    store->dispatch(AddNewSlide{slideNamed("s1")});
    // Delivers and discards the notification of the setup dispatch, so the final count covers the
    // undo and the redo only.
    countNotifications();
    seen.clear();
    reduced.clear();

    store->dispatch(Undo{});
    store->dispatch(Redo{});
    // The first recorder sees Undo but no ExecuteReplayAction, which shows that the replacement is
    // handed down the chain and not dispatched from the top again.
    EXPECT_EQ(seen, (std::vector<std::string>{"before Undo", "after ExecuteReplayAction",
                                              "before Redo", "after ExecuteReplayAction"}));
    EXPECT_EQ(reduced, (std::vector<std::string>{"ExecuteReplayAction", "ExecuteReplayAction"}));
    EXPECT_EQ(countNotifications(), 2);
}

TEST_F(ReplayTest, HistoryKeepsThirtySteps)
{
    // One step more than the history holds. The step for s0 is dropped, so the oldest one left
    // restores the state that already contains s0.
    for (int i = 0; i < 31; ++i)
        store->dispatch(AddNewSlide{slideNamed("s" + std::to_string(i))});
    EXPECT_EQ(undoDepth(), 30u);
    countNotifications();

    for (int i = 0; i < 30; ++i)
        store->dispatch(Undo{});
    // Thirty undos give thirty notifications, so several changes waiting for delivery are not
    // merged into one.
    EXPECT_EQ(countNotifications(), 30);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(state().slidesState->slides.size(), 1u) << "back to the first slide only";
    EXPECT_EQ(redoDepth(), 30u);

    const AppStatePtr oldest = store->state();
    // With the stack empty the callback runs, and the state object stays the same without a
    // notification.
    store->dispatch(Undo{});
    EXPECT_EQ(notices, 1) << "No more actions to undo";
    EXPECT_EQ(store->state(), oldest);
    EXPECT_EQ(countNotifications(), 0);

    // Redoing all thirty steps brings the one remaining slide back to 31, and the undo stack is
    // full again.
    for (int i = 0; i < 30; ++i)
        store->dispatch(Redo{});
    EXPECT_EQ(state().slidesState->slides.size(), 31u);
    EXPECT_EQ(undoDepth(), 30u);
}

TEST_F(ReplayTest, NewUndoableActionAfterUndoDropsTheRedoSteps)
{
    store->dispatch(AddNewSlide{slideNamed("a")});
    store->dispatch(AddNewSlide{slideNamed("b")});
    store->dispatch(Undo{});
    // Undoing b left one redo step. Recording c removes it, so the redo below has nothing to
    // return to.
    store->dispatch(AddNewSlide{slideNamed("c")});
    countNotifications();
    const AppStatePtr current = store->state();

    store->dispatch(Redo{});
    EXPECT_EQ(store->state(), current);
    EXPECT_EQ(countNotifications(), 0) << "an empty redo changes nothing";
    EXPECT_EQ(notices, 0) << "only undo shows a notice";
}

TEST_F(ReplayTest, UndoableActionThatChangesNothingIsStillRecorded)
{
    store->dispatch(AddNewSlide{slideNamed("a")});
    store->dispatch(Undo{});
    ASSERT_EQ(redoDepth(), 1u);
    const SlidesStatePtr slides = state().slidesState;

    // Slide a is gone after the undo, so the delete finds nothing and the slides slice stays the
    // same object. The step is recorded all the same: undo depth goes from 0 to 1 and the redo
    // step is lost.
    store->dispatch(DeleteElements{"a", {}});
    EXPECT_EQ(state().slidesState, slides);
    EXPECT_EQ(undoDepth(), 1u);
    EXPECT_EQ(redoDepth(), 0u);
}

TEST_F(ReplayTest, UndoAlsoTakesBackEditsThatAreNotRecorded)
{
    store->dispatch(AddNewSlide{slideNamed("a")});
    store->dispatch(ArrangeElements{});
    EXPECT_EQ(undoDepth(), 1u) << "arranging is not recorded";
    store->dispatch(AddNewSlide{slideNamed("b")});

    // A step holds whole slices, not differences. The one for b was taken after arranging and
    // still contains "arranged"; the one for a was taken before it, so the second undo leaves no
    // slides.
    store->dispatch(Undo{});
    EXPECT_TRUE(state().slidesState->slides.contains("arranged"));
    store->dispatch(Undo{});
    EXPECT_TRUE(state().slidesState->slides.empty()) << "the arranging went with the first undo";
}

TEST_F(ReplayTest, OpeningOrStartingAShowClearsTheHistory)
{
    for (const Action &clearing : {Action(ImportShowData{}), Action(CreateNewShowFile{})}) {
        SCOPED_TRACE(std::string(clearing.name()));
        // The store is shared by both rounds, so the notice count starts again for each clearing
        // action.
        notices = 0;
        store->dispatch(AddNewSlide{slideNamed("a")});
        store->dispatch(AddNewSlide{slideNamed("b")});
        // Two additions and one undo leave a step on either stack, so the clearing is tested on
        // both.
        store->dispatch(Undo{});
        ASSERT_GT(undoDepth(), 0u);
        ASSERT_GT(redoDepth(), 0u);

        store->dispatch(clearing);
        EXPECT_EQ(undoDepth(), 0u);
        EXPECT_EQ(redoDepth(), 0u);
        store->dispatch(Undo{});
        EXPECT_EQ(notices, 1);
        // The undo on the cleared history sent nothing to the reducer, so the clearing action is
        // still the last one reduced.
        EXPECT_EQ(reduced.back(), std::string(clearing.name()));
    }
}

TEST_F(ReplayTest, AsyncActionsAndOtherActionsPassUnrecorded)
{
    // The inner dispatch starts at the top of the chain, so the replay sees AddNewSlide as an
    // action of its own and records it, while the asynchronous action around it is not recorded.
    store->dispatch(asyncAction("addSlide", [](Store &s) -> Task<void> {
        s.dispatch(AddNewSlide{slideNamed("a")});
        co_return;
    }));
    store->dispatch(SelectTool{SlideEditorTool::square, {}});
    EXPECT_EQ(undoDepth(), 1u) << "only the AddNewSlide the action dispatched";
}

TEST(AppStoreChain, UndoWithNothingToUndoShowsTheNoticeAndChangesNothing)
{
    FakeClock clock;
    int notices = 0;
    AppStoreServices services = servicesWith(clock);
    services.onNothingToUndo = [&] { ++notices; };
    AppStore app = makeAppStore(std::move(services));
    int notifications = 0;
    Subscription subscription = app.store->subscribe([&](const AppStatePtr &) { ++notifications; });
    const AppStatePtr initial = app.store->state();

    app.store->dispatch(Undo{});
    // An empty redo gives no notice, so the count below stays at the one from the undo.
    app.store->dispatch(Redo{});
    deliverPostedEvents();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(app.store->state(), initial);

    bool ran = false;
    app.store->dispatch(asyncAction("later", [&](Store &s) -> Task<void> {
        co_await delay(s.clock(), std::chrono::seconds(5));
        s.dispatch(AddNewSlide{slideNamed("a")});
        ran = true;
    }));
    // Moving the clock resumes the waiting task within this call, so ran can be checked at once.
    // The slide it adds after the delay is recorded like one dispatched directly.
    clock.advance(std::chrono::seconds(5));
    EXPECT_TRUE(ran);
    EXPECT_EQ(app.replay->history().undoStack().size(), 1u);
}

TEST(AppStoreChain, ErrorsOfAsyncActionsGoToTheGeneralLog)
{
    // The log manager lives for the process, so its folder must too: a repeated run writes to
    // the same file, and only what this run added is read.
    static QTemporaryDir stateHome;
    ASSERT_TRUE(stateHome.isValid());
    // Another test in the same process may have started the manager already. The variable is set
    // before initialize, so that a manager started here can use the temporary folder.
    if (!LoggingManager::isInitialized()) {
        qputenv("XDG_STATE_HOME", stateHome.path().toUtf8());
        LoggingManager::initialize();
    }
    LoggingManager &logging = LoggingManager::instance();
    // Asks the manager for the path, since one started earlier may be writing outside stateHome.
    QFile file(QString::fromStdString(logging.logFile().string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 before = file.size();

    FakeClock clock;
    AppStore app = makeAppStore(servicesWith(clock));
    app.store->dispatch(asyncAction("exportSlidesToImages", [](Store &s) -> Task<void> {
        co_await delay(s.clock(), std::chrono::seconds(2));
        throw std::runtime_error("folder is read-only");
    }));
    // Ends the delay, after which the task throws. Nobody awaits that error here, so the log is
    // where it must appear.
    clock.advance(std::chrono::seconds(2));

    // Lines are flushed one by one, so the file is read while the manager keeps it open.
    ASSERT_TRUE(file.seek(before));
    const QString log = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(log.contains("[SEVERE]"));
    EXPECT_TRUE(log.contains(
        "-- [GENERAL] Unhandled error in asynchronous action exportSlidesToImages\nfolder is "
        "read-only"))
        << log.toStdString();
}

} // namespace
} // namespace tavrel
