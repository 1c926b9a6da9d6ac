/*
 * Checks how the editor zoom is fitted to the window and how window sizes are reported while the
 * user resizes. The fit is a plain calculation; settling a window size and going to the editor
 * both apply it through the store, and they set the zoom only when it differs. The store tests
 * record the action names to check which actions run and in what order. The debounce tests use a
 * fake clock to show that a burst of sizes gives a single report once it has been quiet for 750ms.
 */
#include "app/effects/window/zoom_to_fit.h"

#include "app/effects/middleware/async_action_runner.h"
#include "app/effects/nav/change_primary_route.h"
#include "app/store/actions.h"
#include "app/store/app_state.h"
#include "app/store/store.h"
#include "app/store/store_test_support.h"
#include "app/store/window/window_size_debounce.h"
#include "core/models/copy_with.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrel {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;
using testing::servicesWith;
using ZoomTexts = std::vector<std::string>;

const QSizeF kLandscape(1920, 1080);
const QSizeF kPortrait(1080, 1920);

// The canvas gets the window less 540 in width and 200 in height. For 1920 by 1080 that leaves
// 1380 by 880; a landscape slide gives 0.71875 across and about 0.815 down, so the width decides
// and the zoom is 71. The percentage is rounded down and not towards zero: -2.08 becomes -3 in the
// last row.
TEST(ZoomToFit, TheSmallerRatioOfTheRoomLeftForTheCanvas)
{
    struct Row
    {
        QSizeF window;
        QSizeF slide;
        double ratio;
        std::int64_t percent;
    };
    const std::vector<Row> rows = {
        {QSizeF(1920, 1080), kLandscape, 1380.0 / 1920, 71},
        {QSizeF(1920, 1080), kPortrait, 880.0 / 1920, 45},
        {QSizeF(2460, 1280), kLandscape, 1.0, 100}, // both ratios exactly 1
        {QSizeF(1366, 720), kLandscape, 826.0 / 1920, 43},
        {QSizeF(3000, 2000), kLandscape, 2460.0 / 1920, 128},
        {QSizeF(4000, 1280), kLandscape, 1080.0 / 1080, 100}, // the vertical ratio is smaller
        {QSizeF(600, 400), kLandscape, 60.0 / 1920, 3},       // below the editor's minimum zoom
        {QSizeF(500, 400), kLandscape, -40.0 / 1920, -3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.window.width()) + " by " +
                     std::to_string(row.window.height()) + " for " +
                     std::to_string(row.slide.width()));
        EXPECT_DOUBLE_EQ(calculateSlideFitRatio(row.window, row.slide), row.ratio);
        EXPECT_EQ(calculateZoomToFitPercent(row.window, row.slide), row.percent);
    }
}

TEST(ZoomToFit, ARatioThatIsNoNumberFallsBackSafely)
{
    EXPECT_EQ(calculateZoomToFitPercent(QSizeF(540, 200), QSizeF(0, 0)), 0);
    EXPECT_EQ(calculateZoomToFitPercent(QSizeF(2000, 1000), QSizeF(0, 0)), 1'000'000'000);
}

// A store with the application's reducer and the asynchronous-action runner, recording the
// names of the actions that reach the runner.
class ZoomActionsTest : public ::testing::Test
{
protected:
    ZoomActionsTest() { makeStore(AppState::initial()); }

    // Builds the store anew, so a test can begin from a state other than the initial one that the
    // constructor uses.
    void makeStore(AppStatePtr initial)
    {
        std::vector<Middleware> chain;
        // Comes first in the chain, so it notes an action before the runner carries it out.
        // Actions dispatched from inside an asynchronous one pass through here again and are
        // listed after it. Without the call to next, nothing would reach the runner or the
        // reducer.
        chain.push_back([this](Store &, const Action &action, const Next &next) {
            const AsyncAction *async = action.as<AsyncAction>();
            dispatched.push_back(async ? async->name : std::string(action.name()));
            next(action);
        });
        chain.push_back(asyncActionRunner);
        store = std::make_unique<Store>(std::move(initial), appStateReducer, std::move(chain),
                                        servicesWith(clock, errors.handler()));
    }

    ~ZoomActionsTest() override { EXPECT_TRUE(errors.entries.empty()); }

    std::int64_t zoom() const { return store->state()->editorState->zoomPercent; }

    FakeClock clock;
    testing::RecordedErrors errors;
    std::unique_ptr<Store> store;
    ZoomTexts dispatched;
};

TEST_F(ZoomActionsTest, SettlingRecordsTheSizeAndFitsTheSlideOnAnyScreen)
{
    store->dispatch(settleWindowSize(QSizeF(1920, 1080)));
    EXPECT_EQ(store->state()->windowState->size, QSizeF(1920, 1080));
    EXPECT_EQ(zoom(), 71);
    EXPECT_EQ(store->state()->navState->primaryRoute, PrimaryRoute::fileManager);
    EXPECT_EQ(dispatched, (ZoomTexts{"settleWindowSize", "SetWindowSize", "SetZoomPercent"}));

    dispatched.clear();
    // The same size is recorded again, but the fit is still 71, so no second SetZoomPercent may
    // appear.
    store->dispatch(settleWindowSize(QSizeF(1920, 1080)));
    EXPECT_EQ(dispatched, (ZoomTexts{"settleWindowSize", "SetWindowSize"}))
        << "the zoom fits already";
}

// The calculation gives 3 for this window, as in the table above; the store holds the zoom at its
// minimum of 10.
TEST_F(ZoomActionsTest, AFitBelowTheMinimumZoomIsKeptAtTheMinimum)
{
    store->dispatch(settleWindowSize(QSizeF(600, 400)));
    EXPECT_EQ(zoom(), 10);
}

// SetWindowSize is still dispatched for a size without width, but the recorded size must stay 0 by
// 0 and not become 0 by 720. The zoom of 120 would show a fit that ran by mistake.
TEST_F(ZoomActionsTest, AnEmptyWindowSizeNeitherRecordsNorZooms)
{
    store->dispatch(SetZoomPercent{.percent = 120, .stepped = false});
    dispatched.clear();
    store->dispatch(settleWindowSize(QSizeF(0, 720)));
    EXPECT_EQ(store->state()->windowState->size, QSizeF(0, 0));
    EXPECT_EQ(zoom(), 120);
    EXPECT_EQ(dispatched, (ZoomTexts{"settleWindowSize", "SetWindowSize"}));

    // No size recorded yet: going to the editor leaves the zoom alone.
    dispatched.clear();
    store->dispatch(changePrimaryRoute(PrimaryRoute::editor));
    EXPECT_EQ(zoom(), 120);
    EXPECT_EQ(dispatched, (ZoomTexts{"changePrimaryRoute", "ChangePrimaryRoute"}));
}

TEST_F(ZoomActionsTest, GoingToTheEditorFitsTheSlideToTheRecordedSize)
{
    // A portrait slide is 1920 high, and the window leaves 880 of height, so the fit is 880 /
    // 1920, or 45. A landscape slide would give 71, so this also proves that the orientation is
    // read from the show.
    makeStore(copyWith(AppState::initial(), [](AppState &s) {
        s.showState = copyWith(s.showState, [](ShowState &show) {
            show.slideOrientation = SlideOrientation::portrait;
        });
    }));
    // Records the size without fitting the zoom, which leaves the fit to the change of route.
    store->dispatch(SetWindowSize{QSizeF(1920, 1080)});
    store->dispatch(SetZoomPercent{.percent = 150, .stepped = false});
    dispatched.clear();

    store->dispatch(changePrimaryRoute(PrimaryRoute::editor));
    EXPECT_EQ(zoom(), 45);
    EXPECT_EQ(store->state()->navState->primaryRoute, PrimaryRoute::editor);
    // The zoom is set before the route changes, so the editor is already fitted when it becomes
    // the current screen.
    EXPECT_EQ(dispatched,
              (ZoomTexts{"changePrimaryRoute", "SetZoomPercent", "ChangePrimaryRoute"}));

    dispatched.clear();
    store->dispatch(changePrimaryRoute(PrimaryRoute::editor));
    EXPECT_EQ(dispatched, (ZoomTexts{"changePrimaryRoute", "ChangePrimaryRoute"}))
        << "a zoom that fits already is not set again";
}

TEST_F(ZoomActionsTest, OtherRoutesDoNotTouchTheZoom)
{
    store->dispatch(SetWindowSize{QSizeF(1920, 1080)});
    store->dispatch(SetZoomPercent{.percent = 150, .stepped = false});
    for (PrimaryRoute route : {PrimaryRoute::fileManager, PrimaryRoute::setup,
                               PrimaryRoute::appSettings, PrimaryRoute::lumenos}) {
        SCOPED_TRACE(toString(route));
        // Kept to compare the editor state as a whole. A fit for this size would turn the zoom of
        // 150 into 71.
        const SlideEditorStatePtr editor = store->state()->editorState;
        store->dispatch(changePrimaryRoute(route));
        EXPECT_EQ(store->state()->navState->primaryRoute, route);
        EXPECT_EQ(store->state()->editorState, editor);
    }
}

class WindowSizeDebounceTest : public ::testing::Test
{
protected:
    FakeClock clock;
    std::vector<QSizeF> reports;
    // Declared last, so it is destroyed before the clock it waits on and the list its callback
    // writes to.
    WindowSizeDebounce debounce{clock, [this](const QSizeF &size) { reports.push_back(size); }};
};

// Each new size starts the wait again. The last one comes at 800ms, so nothing is reported up to
// 1549ms and the report follows at 1550ms. Counting from the first size would have reported at
// 750ms, in the middle of the burst.
TEST_F(WindowSizeDebounceTest, ABurstOfSizesIsReportedOnce750msAfterItsLastEvent)
{
    debounce.setLastSize(QSizeF(1920, 1080));
    debounce.sizeChanged(QSizeF(1800, 1000));
    clock.advance(400ms);
    debounce.sizeChanged(QSizeF(1700, 950));
    clock.advance(400ms);
    debounce.sizeChanged(QSizeF(1600, 900));
    clock.advance(749ms);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(debounce.isPending());

    clock.advance(1ms);
    EXPECT_EQ(reports, (std::vector<QSizeF>{QSizeF(1600, 900)}));
    EXPECT_FALSE(debounce.isPending());
    EXPECT_EQ(clock.activeTimerCount(), 0u);
}

TEST_F(WindowSizeDebounceTest, TheLastSizeAgainNeitherReportsNorRestartsTheWait)
{
    // Sets the size to compare with and reports nothing. An event with that same size is then no
    // change, so the wait does not begin.
    debounce.setLastSize(QSizeF(1920, 1080));
    debounce.sizeChanged(QSizeF(1920, 1080));
    clock.advance(1s);
    EXPECT_TRUE(reports.empty());

    debounce.sizeChanged(QSizeF(1366, 720));
    clock.advance(500ms);
    // The repeat comes 500ms into the wait, and the report 250ms later, which is 750ms after the
    // first event. A restart would have put it off until 1250ms.
    debounce.sizeChanged(QSizeF(1366, 720));
    clock.advance(250ms);
    EXPECT_EQ(reports, (std::vector<QSizeF>{QSizeF(1366, 720)}))
        << "the repeated size did not restart the wait";

    // Back to an earlier size after a report is a change again.
    debounce.sizeChanged(QSizeF(1920, 1080));
    clock.advance(750ms);
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports.back(), QSizeF(1920, 1080));
}

// The last size starts at 0 by 0, so a first real size differs from it and counts as a change.
TEST_F(WindowSizeDebounceTest, WithoutASettledSizeTheFirstEventIsReported)
{
    EXPECT_EQ(debounce.lastSize(), QSizeF(0, 0));
    debounce.sizeChanged(QSizeF(1440, 900));
    EXPECT_EQ(debounce.lastSize(), QSizeF(1440, 900)) << "taken at once, before the report";
    clock.advance(750ms);
    EXPECT_EQ(reports, (std::vector<QSizeF>{QSizeF(1440, 900)}));
}

// The callback refers to things outside the debounce, so a report may not come once the debounce
// is gone. The timer count falling from 1 to 0 shows that its destructor removes the wait itself.
TEST(WindowSizeDebounce, DestroyingItCancelsAPendingReport)
{
    FakeClock clock;
    int reports = 0;
    {
        WindowSizeDebounce debounce(clock, [&](const QSizeF &) { ++reports; });
        debounce.sizeChanged(QSizeF(1440, 900));
        EXPECT_EQ(clock.activeTimerCount(), 1u);
    }
    EXPECT_EQ(clock.activeTimerCount(), 0u);
    clock.advance(1s);
    EXPECT_EQ(reports, 0);
}

TEST(WindowSizeDebounce, ReportsRecordTheSizeWithoutRefittingTheZoom)
{
    FakeClock clock;
    Store store(AppState::initial(), appStateReducer, {asyncActionRunner}, servicesWith(clock));
    // Here the callback dispatches SetWindowSize alone and not settleWindowSize, so resizing
    // leaves a zoom of 100 as it is; the fit to 71 comes with the change to the editor. The
    // debounce is declared after the store because its callback refers to it.
    WindowSizeDebounce debounce(clock,
                                [&](const QSizeF &size) { store.dispatch(SetWindowSize{size}); });
    debounce.sizeChanged(QSizeF(1920, 1080));
    clock.advance(750ms);
    EXPECT_EQ(store.state()->windowState->size, QSizeF(1920, 1080));
    EXPECT_EQ(store.state()->editorState->zoomPercent, 100);

    store.dispatch(changePrimaryRoute(PrimaryRoute::editor));
    EXPECT_EQ(store.state()->editorState->zoomPercent, 71);
}

} // namespace
} // namespace tavrel
