/*
 * Turns the show between landscape and portrait and checks when the user is asked, which elements
 * are moved and what undo and redo do afterwards. A test fills the store with slides, queues the
 * answer to the question and calls turnTo(), which waits until no task is pending. An element
 * wholly past the new right or bottom edge is expected to end flush with that edge; one that still
 * overlaps the slide stays. Tests with several cases call SetUp() again for a fresh store, but the
 * scripted dialogs live on, so their recorded calls are cleared where they are counted.
 */
#include "app/effects/app_store.h"
#include "app/effects/slides/slide_orientation_actions.h"
#include "app/store/common_actions.h"
#include "app/store/replay_actions.h"
#include "app/store/slides/slides_actions.h"
#include "app/store/store_test_support.h"
#include "core/slides/slide_size_model.h"
#include "support/scripted_slide_dialogs.h"
#include "support/wait_until.h"
#include "tests/app/utils/element_ops_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavrel::testing {
namespace {

using ops_testing::at;
using ops_testing::box;
using ops_testing::group;

// The real store and reducers; the confirmation is answered by the scripted slide dialogs.
class SlideOrientationActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppStoreServices services = servicesWith(clock, errors.handler());
        // Has to be set before the bundle is moved into makeAppStore().
        services.slideDialogs = &dialogs;
        m_app = makeAppStore(std::move(services));
    }
    // Runs after every test here, so an error that reaches the handler fails even a test that does
    // not look for one.
    void TearDown() override { EXPECT_TRUE(errors.entries.empty()); }

    Store &store() { return *m_app.store; }
    const AppState &state() { return *m_app.store->state(); }

    void addSlide(const std::string &uid, const std::vector<LayoutElementModel> &elements = {})
    {
        SlideModel slide;
        slide.uid = uid;
        // The name and hold time are set so that a turn that rebuilt the slides and lost them
        // would be noticed.
        slide.name = "Scene " + uid;
        slide.holdTime = 4.5;
        slide.elements = mapOf(elements);
        store().dispatch(AddNewSlide{slide});
    }
    // The show turned without the action, its slides as they are.
    void startIn(SlideOrientation orientation)
    {
        store().dispatch(UpdateSlideOrientation{state().slidesState->slides, orientation});
    }

    void turnTo(SlideOrientation orientation)
    {
        store().dispatch(
            updateSlideOrientation(ViewContext{[this] { ++focusReturns; }}, orientation));
        // A failed ASSERT leaves just this helper, not the calling test. Events still posted when
        // the last task ends are delivered afterwards.
        ASSERT_TRUE(waitUntil([this] { return store().tasks().pendingCount() == 0; }));
        deliverPostedEvents();
    }

    // A path such as "g/c" reaches a child inside a group. The reference belongs to the current
    // state and is fetched anew after each turn.
    const LayoutElementModel &element(const std::string &slide, std::string_view path)
    {
        return at(state().slidesState->slides.at(slide).elements, path);
    }

    FakeClock clock;
    RecordedErrors errors;
    ScriptedSlideDialogs dialogs;
    int focusReturns = 0;

private:
    AppStore m_app;
};

TEST_F(SlideOrientationActionTest, TheCurrentOrientationAgainDoesNothingAndAsksNothing)
{
    addSlide("s1", {box("a", 1500, 100, 200, 100)});
    const AppStatePtr before = store().state();
    // Nothing should ask for this answer; were the question put by mistake, the yes would let the
    // turn go ahead and show in the state.
    dialogs.queueAnswer(true);
    turnTo(SlideOrientation::landscape);
    EXPECT_TRUE(dialogs.calls.empty());
    // Compares the state pointers, so even an equal but newly made state would fail.
    EXPECT_EQ(store().state(), before);
}

TEST_F(SlideOrientationActionTest, EmptySlidesTurnWithoutAQuestionAndStayAsTheyAre)
{
    addSlide("s1");
    addSlide("s2");
    const SlideMap before = state().slidesState->slides;
    turnTo(SlideOrientation::portrait);
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(state().showState->slideOrientation, SlideOrientation::portrait);
    // Stricter than equality: with no elements to move, the slide map must be passed on without
    // being rebuilt.
    EXPECT_TRUE(state().slidesState->slides.sharesStorageWith(before));
}

TEST_F(SlideOrientationActionTest, ToPortraitPullsBackOnlyWhatLiesWhollyPastTheNewRightEdge)
{
    for (SlideOrientation target :
         {SlideOrientation::portrait, SlideOrientation::portraitInverted}) {
        SCOPED_TRACE(int(target));
        SetUp();
        addSlide("s1", {box("beyond", 1500, 100, 200, 100), box("overlapping", 900, 100, 400, 100),
                        box("inside", 20, 30, 40, 50)});
        addSlide("s2");
        dialogs.queueAnswer(true);
        turnTo(target);
        EXPECT_EQ(dialogs.calls, std::vector<std::string>{"reorientateSlides"});
        dialogs.calls.clear();
        EXPECT_EQ(state().showState->slideOrientation, target);
        // The portrait slide is 1080 wide. The box at 1500 lies wholly past that and goes to 1080
        // - 200 = 880; the one at 900 reaches to 1300 but begins inside, so it stays.
        EXPECT_EQ(element("s1", "beyond").xPos, 880);
        EXPECT_EQ(element("s1", "beyond").yPos, 100);
        EXPECT_EQ(element("s1", "overlapping").xPos, 900);
        EXPECT_EQ(element("s1", "inside").xPos, 20);
        // The slides keep their order, their other properties and their stacking order.
        const SlideMap &slides = state().slidesState->slides;
        EXPECT_EQ(slides.keys(), (std::vector<std::string>{"s1", "s2"}));
        EXPECT_EQ(slides.at("s1").name, "Scene s1");
        EXPECT_EQ(slides.at("s1").holdTime, 4.5);
        EXPECT_EQ(ops_testing::pathsOf(slides.at("s1").elements),
                  (std::vector<std::string>{"beyond", "overlapping", "inside"}));
    }
}

TEST_F(SlideOrientationActionTest, ToLandscapePullsBackWhatLiesPastTheNewBottomEdge)
{
    addSlide("s1", {box("low", 100, 1500, 200, 300), box("overlapping", 100, 1000, 200, 300)});
    startIn(SlideOrientation::portrait);
    dialogs.queueAnswer(true);
    turnTo(SlideOrientation::landscape);
    EXPECT_EQ(state().showState->slideOrientation, SlideOrientation::landscape);
    // The landscape slide is 1080 high, so the box at 1500 moves up to 1080 - 300 = 780, while the
    // one at 1000 still shows and keeps its place.
    EXPECT_EQ(element("s1", "low").yPos, 780);
    EXPECT_EQ(element("s1", "low").xPos, 100);
    EXPECT_EQ(element("s1", "overlapping").yPos, 1000);
}

TEST_F(SlideOrientationActionTest, DecliningOrDismissingTheQuestionChangesNothing)
{
    // A plain no and a question closed without an answer must be treated alike.
    for (std::optional<bool> answer : {std::optional<bool>(false), std::optional<bool>()}) {
        SCOPED_TRACE(answer ? "declined" : "dismissed");
        SetUp();
        addSlide("s1", {box("beyond", 1500, 100, 200, 100)});
        const AppStatePtr before = store().state();
        dialogs.queueAnswer(answer);
        turnTo(SlideOrientation::portrait);
        EXPECT_EQ(dialogs.calls.size(), 1u);
        dialogs.calls.clear();
        EXPECT_EQ(store().state(), before);
        EXPECT_EQ(state().showState->slideOrientation, SlideOrientation::landscape);
        EXPECT_EQ(element("s1", "beyond").xPos, 1500);
    }
}

TEST_F(SlideOrientationActionTest, OnlyTopLevelElementsMove)
{
    addSlide("s1", {group("g", 1500, 100, {box("g/c", 1300, 10, 100, 50)})});
    dialogs.queueAnswer(true);
    turnTo(SlideOrientation::portrait);
    const LayoutElementModel &moved = element("s1", "g");
    // The target is worked out from the group's own width, and the group ends flush with the right
    // edge.
    EXPECT_EQ(moved.xPos, 1080 - moved.width);
    // The child's 1300 is past 1080 as well, so a turn that went down into groups would have
    // changed it.
    EXPECT_EQ(element("s1", "g/c").xPos, 1300);
    EXPECT_EQ(element("s1", "g/c").yPos, 10);
}

// What undo and redo kept from before a turn was laid out for the other slide size.
TEST_F(SlideOrientationActionTest, UndoAndRedoAfterATurnLeaveNoElementOutsideTheSlide)
{
    struct Case
    {
        std::string label;
        SlideOrientation from;
        SlideOrientation to;
        LayoutElementModel start;
        // The axis the recorded moves go along; the turn pulls the box back along the other.
        ElementProperty along;
    };
    const std::vector<Case> cases{
        {"to portrait", SlideOrientation::landscape, SlideOrientation::portrait,
         box("b", 1500, 100, 200, 100), ElementProperty::yPos},
        {"to landscape", SlideOrientation::portrait, SlideOrientation::landscape,
         box("b", 100, 1500, 200, 300), ElementProperty::xPos},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        startIn(c.from);
        addSlide("s1", {c.start});
        const auto move = [&](int to) {
            store().dispatch(
                UpdateElementProperties{{ops_testing::eref("b")},
                                        "s1",
                                        c.along,
                                        ElementPropertyValue::text(std::to_string(to))});
        };
        // An undo step and a redo step, both from before the turn.
        move(300);
        move(400);
        // Leaves the move to 300 to be undone and the move to 400 to be redone, both recorded with
        // the box at its old place on the other axis.
        store().dispatch(Undo{});
        dialogs.queueAnswer(true);
        turnTo(c.to);

        const QSizeF size = SlideSizeModel::standard().orientated(c.to).toSize();
        const auto expectOnTheSlide = [&](const char *after) {
            const LayoutElementModel &b = element("s1", "b");
            // Some part of the box must lie on the slide. In the portrait case the turn sets x to
            // 880; a redo that brought back the recorded 1500 would fail against the width of
            // 1080.
            EXPECT_TRUE(b.xPos < size.width() && b.xPos + b.width > 0 && b.yPos < size.height() &&
                        b.yPos + b.height > 0)
                << after << ": at " << b.xPos << ", " << b.yPos;
        };
        expectOnTheSlide("the turn");
        const SlidesStatePtr turned = state().slidesState;
        store().dispatch(Redo{});
        expectOnTheSlide("redo");
        store().dispatch(Undo{});
        expectOnTheSlide("undo");
        // Undo takes back just the redone move and must return the very state object the turn
        // produced, as the pointers are compared.
        EXPECT_EQ(state().slidesState, turned);
    }
}

} // namespace
} // namespace tavrel::testing
