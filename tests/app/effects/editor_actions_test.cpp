/*
 * Drives the slide editor's actions through a real store and checks the slides, selection, open
 * group and tool that result. A test builds its slides with addSlide and plain dispatches, queues
 * answers for the scripted dialogs and panels, and then calls run, which dispatches an action and
 * waits for the work it started. The state is read afresh after that wait. Elements are named by
 * paths such as g/a, so a move into or out of a group or container shows as a changed path.
 */
#include "app/effects/app_store.h"
#include "app/effects/editor/selection_actions.h"
#include "app/effects/editor/tool_slide_actions.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/slides/slides_actions.h"
#include "app/store/store_test_support.h"
#include "support/scripted_services.h"
#include "support/scripted_slide_dialogs.h"
#include "support/wait_until.h"
#include "tests/app/utils/element_ops_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace tavrel::testing {
namespace {

using ops_testing::at;
using ops_testing::box;
using ops_testing::container;
using ops_testing::eref;
using ops_testing::group;
using ops_testing::pathsOf;

// The editor's tool, slide and selection actions on the real store and reducers; the panels and
// the slide confirmation are scripted.
class EditorActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppStoreServices services = servicesWith(clock, errors.handler());
        services.slideDialogs = &dialogs;
        services.filePanels = &panels;
        m_app = makeAppStore(std::move(services));
    }
    // Applies to each test of the fixture: an error that reaches the store's handler fails the
    // test even when the state looks right.
    void TearDown() override { EXPECT_TRUE(errors.entries.empty()); }

    Store &store() { return *m_app.store; }
    const AppState &state() { return *m_app.store->state(); }
    const SlideEditorState &editor() { return *state().editorState; }
    const SlideModel &slide(const std::string &uid) { return state().slidesState->slides.at(uid); }

    // An action may finish after dispatch returns, so this waits until the store has no pending
    // task and then delivers the events still posted. A timeout ends just this helper, because
    // ASSERT returns from the function it stands in; the test body goes on with the failure
    // recorded.
    void run(const Action &action)
    {
        store().dispatch(action);
        ASSERT_TRUE(waitUntil([this] { return store().tasks().pendingCount() == 0; }));
        deliverPostedEvents();
    }

    void addSlide(const std::string &uid, const std::vector<LayoutElementModel> &elements = {},
                  std::string name = {})
    {
        SlideModel added;
        added.uid = uid;
        // The index is the number of slides before the add, so slides added in turn to an empty
        // deck get 0, 1, 2 and so on.
        added.index = static_cast<std::int64_t>(state().slidesState->slides.size());
        added.name = std::move(name);
        added.elements = mapOf(elements);
        store().dispatch(AddNewSlide{added});
    }

    FakeClock clock;
    RecordedErrors errors;
    ScriptedSlideDialogs dialogs;
    ScriptedFilePanels panels;

private:
    // Declared last, so it is destroyed first, while the dialogs and panels whose addresses the
    // services hold still exist.
    AppStore m_app;
};

TEST_F(EditorActionsTest, ANewSlideInAnEmptyDeckIsTheFirstAndSelected)
{
    run(addNewSlide());
    ASSERT_EQ(state().slidesState->slides.size(), 1u);
    const SlideModel &added = state().slidesState->slides.valueAt(0);
    EXPECT_EQ(added.index, 0);
    EXPECT_EQ(added.name, "");
    EXPECT_EQ(added.backgroundColor, 0xffffffffu);
    EXPECT_EQ(added.holdTime, 5.0);
    EXPECT_FALSE(added.usePreviousBackground);
    EXPECT_TRUE(added.elements.empty());
    EXPECT_EQ(editor().selectedSlideId, added.uid);

    run(addNewSlide());
    EXPECT_EQ(state().slidesState->slides.valueAt(1).index, 1);
}

TEST_F(EditorActionsTest, DuplicatingTheSecondOfFiveAddsACopyAtTheEndWithNewIds)
{
    for (int i = 0; i < 5; ++i)
        addSlide("s" + std::to_string(i), {}, "Scene");
    // A copy of the slide, not a reference: it stays as the source that the duplicate is compared
    // with further down.
    SlideModel intro = slide("s1");
    intro.name = "Intro";
    intro.elements =
        mapOf({box("a", 10, 20, 30, 40), group("g", 100, 100, {box("g/x", 0, 0, 5, 5)})});
    store().dispatch(UpdateSlide{intro});
    store().dispatch(SelectSlide{"s1"});

    run(duplicateSlide());

    ASSERT_EQ(state().slidesState->slides.size(), 6u);
    const SlideModel &copy = state().slidesState->slides.valueAt(5);
    EXPECT_EQ(copy.name, "Intro copy");
    // The five slides hold indexes 0 to 4, so the copy takes 5 at the end of the deck and not the
    // place after s1.
    EXPECT_EQ(copy.index, 5);
    EXPECT_EQ(editor().selectedSlideId, copy.uid);
    ASSERT_EQ(copy.elements.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const LayoutElementModel &source = intro.elements.valueAt(i);
        const LayoutElementModel &copied = copy.elements.valueAt(i);
        // The elements get new ids but keep their order and position; a copied slide does not
        // shift its content.
        EXPECT_NE(copied.uid, source.uid);
        EXPECT_TRUE(copied.uid.isRoot());
        EXPECT_EQ(copied.xPos, source.xPos);
        EXPECT_EQ(copied.yPos, source.yPos);
    }
    const auto *children = copy.elements.valueAt(1).child.as<GroupElementModel>();
    ASSERT_TRUE(children);
    // New ids must reach the children too. The child g/x of the source has to hang below the
    // copied group's own id, or its key would still lead to a parent that is not on the new slide.
    EXPECT_EQ(children->children.keyAt(0).parent(), copy.elements.keyAt(1));
}

TEST_F(EditorActionsTest, ASlideIsDeletedOnlyWhenTheDialogSaysYes)
{
    const struct
    {
        // An empty optional stands for a dialog closed without an answer, which must count as a
        // no.
        std::optional<bool> answer;
        std::size_t slidesLeft;
    } cases[] = {{std::nullopt, 1}, {false, 1}, {true, 0}};
    // The rows share one deck. The slide survives the first two, and adding s again under the same
    // uid leaves a single slide, so the count stays 1 until the yes row brings it to 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer ? (*c.answer ? "yes" : "no") : "dismissed");
        addSlide("s");
        dialogs.queueAnswer(c.answer);
        int focusReturns = 0;
        run(deleteSlide("s", ViewContext{[&] { ++focusReturns; }}));
        EXPECT_EQ(state().slidesState->slides.size(), c.slidesLeft);
        // The focus callback runs once whatever the answer was, so a no or a dismissal also gives
        // the focus back.
        EXPECT_EQ(focusReturns, 1);
    }
}

// With no slide selected, or one gone meanwhile, there is nothing to delete: no question is asked,
// and the focus goes back all the same.
TEST_F(EditorActionsTest, DeletingNoSlideAsksNothingAndChangesNothing)
{
    addSlide("s");
    const AppStatePtr before = store().state();
    for (const char *slideId : {"", "gone"}) {
        SCOPED_TRACE(slideId);
        // A yes is waiting, so a question asked by mistake would be answered and would also show
        // up in the recorded calls.
        dialogs.queueAnswer(true);
        int focusReturns = 0;
        run(deleteSlide(slideId, ViewContext{[&] { ++focusReturns; }}));
        EXPECT_TRUE(dialogs.calls.empty());
        EXPECT_EQ(focusReturns, 1);
        EXPECT_EQ(state().slidesState, before->slidesState);
    }
}

TEST_F(EditorActionsTest, ATextPlacedWhileAGroupIsOpenGoesToTheTopLevelSelected)
{
    addSlide("s", {group("g", 100, 100, {box("g/a", 0, 0, 50, 50), box("g/b", 60, 0, 50, 50)})});
    store().dispatch(SelectSlide{"s"});
    run(openElementEditing(eref("g")));
    run(selectTool(SlideEditorTool::text, {}));
    // Choosing the text tool leaves the group open. Without this check the test could pass with
    // the group already closed, and the placement below would prove nothing.
    ASSERT_EQ(editor().openElementId, eref("g"));

    run(addElement(SlideEditorTool::text, {}, 640.5, 300));

    const ElementMap &top = slide("s").elements;
    ASSERT_EQ(top.size(), 2u);
    const LayoutElementModel &text = top.valueAt(1);
    EXPECT_TRUE(text.uid.isRoot());
    EXPECT_TRUE(text.child.is<TextElementModel>());
    // The point is kept as given. Were the text placed inside the group, whose corner is at 100,
    // 100, its own position would be 540.5, 200.
    EXPECT_EQ(text.xPos, 640.5);
    EXPECT_EQ(text.yPos, 300);
    EXPECT_EQ(text.width, 380);
    EXPECT_EQ(text.height, 120);
    EXPECT_EQ(editor().selectedElementIds, ElementRefSet{text.uid});
    // Placing one element ends the tool, so the next click selects and does not place another
    // text.
    EXPECT_EQ(editor().selectedTool, SlideEditorTool::pointer);
}

TEST_F(EditorActionsTest, TheImageToolNeedsASlideAndACancelledPanelLeavesThePointer)
{
    // There is no slide yet to hold an image, so the panel must not open. No panel answer is
    // queued for this step.
    run(selectTool(SlideEditorTool::image, {}));
    EXPECT_TRUE(panels.openCalls.empty());

    addSlide("s");
    store().dispatch(SelectSlide{"s"});
    // Starting from another tool makes the check for the pointer below meaningful: the cancelled
    // panel has to change the tool, not just leave it alone.
    store().dispatch(SelectTool{SlideEditorTool::square, {}});
    panels.queueOpenFile(std::nullopt);
    run(selectTool(SlideEditorTool::image, {}));
    ASSERT_EQ(panels.openCalls.size(), 1u);
    EXPECT_EQ(panels.openCalls[0].confirmButtonText, "Select");
    ASSERT_EQ(panels.openCalls[0].fileTypes.size(), 1u);
    EXPECT_EQ(panels.openCalls[0].fileTypes[0].label, "Image File");
    EXPECT_EQ(panels.openCalls[0].fileTypes[0].extensions,
              (std::vector<std::string>{"jpg", "jpeg", "png", "bmp", "webp"}));
    EXPECT_EQ(editor().selectedTool, SlideEditorTool::pointer);
    EXPECT_TRUE(slide("s").elements.empty());
}

TEST_F(EditorActionsTest, ClicksWhileAddingItemsMoveElementsButNotContainersIntoTheTarget)
{
    addSlide("s", {container("c", 10, 270, 1900, 800, {}), container("d", 0, 0, 100, 100, {}),
                   box("t", 50, 60, 100, 100, TextElementModel{})});
    store().dispatch(SelectSlide{"s"});
    // From here on the container c is the target, and a selection made by a click is taken as an
    // element to move into it.
    run(enterContainerizationMode(eref("c"), "s", ElementRefSet{eref("c")}));
    ASSERT_EQ(editor().containerizingId, eref("c"));

    // A container is refused as an item, so d stays at the top level and does not end up nested in
    // c.
    run(selectElements(ElementRefSet{eref("d")}));
    EXPECT_EQ(pathsOf(slide("s").elements), (std::vector<std::string>{"c", "d", "t"}));

    // The text is no container, so it leaves the top level and turns up below the target under the
    // path c/t.
    run(selectElements(ElementRefSet{eref("t")}));
    EXPECT_EQ(pathsOf(slide("s").elements), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(
        pathsOf(slide("s").elements.at(eref("c")).child.as<ContainerElementModel>()->children),
        (std::vector<std::string>{"c/t"}));
    // The click was used up by the move; the moved element does not end up selected.
    EXPECT_TRUE(editor().selectedElementIds.empty());
}

TEST_F(EditorActionsTest, AddingToAContainerMakesOneJoinsTheOnlyOneOrAsksToChoose)
{
    addSlide("none",
             {box("b", 300, 10, 10, 10), box("a", 100, 50, 10, 10), box("c", 100, 20, 10, 10)});
    store().dispatch(SelectSlide{"none"});
    // The slide has no container, so one is made around the three elements. Its frame of 10, 270
    // and 1900 by 800 is fixed and does not follow from where the elements were.
    run(addElementsToContainer("none", ElementRefSet{eref("b"), eref("a"), eref("c")}));
    ASSERT_EQ(slide("none").elements.size(), 1u);
    const LayoutElementModel &made = slide("none").elements.valueAt(0);
    EXPECT_EQ(made.xPos, 10);
    EXPECT_EQ(made.yPos, 270);
    EXPECT_EQ(made.width, 1900);
    EXPECT_EQ(made.height, 800);
    const auto *items = made.child.as<ContainerElementModel>();
    ASSERT_TRUE(items);
    // Sorted by x, then y.
    EXPECT_EQ(pathsOf(items->children),
              (std::vector<std::string>{made.uid.path() + "/c", made.uid.path() + "/a",
                                        made.uid.path() + "/b"}));
    EXPECT_EQ(editor().selectedElementIds, ElementRefSet{made.uid});

    addSlide("one", {container("k", 0, 0, 500, 500, {}), box("x", 5, 5, 10, 10)});
    store().dispatch(SelectSlide{"one"});
    // The selection holds the container itself as well. It has to be left out of the move, so k
    // stays at the top level and only x goes into it.
    run(addElementsToContainer("one", ElementRefSet{eref("x"), eref("k")}));
    EXPECT_EQ(pathsOf(slide("one").elements), (std::vector<std::string>{"k"}));

    addSlide("two", {container("p", 0, 0, 500, 500, {}), container("q", 600, 0, 500, 500, {}),
                     box("y", 5, 5, 10, 10)});
    store().dispatch(SelectSlide{"two"});
    // With two containers on the slide and neither of them selected there is no clear target. The
    // editor waits for a choice, and until then y stays where it is, so the slide still has its
    // three elements.
    run(addElementsToContainer("two", ElementRefSet{eref("y")}));
    EXPECT_TRUE(editor().isChoosingContainer);
    EXPECT_EQ(slide("two").elements.size(), 3u);
    // Two elements at once (a drag box) do not choose.
    run(selectElements(ElementRefSet{eref("p"), eref("q")}));
    EXPECT_TRUE(editor().isChoosingContainer);
    // One container selected alone settles the choice: the waiting y moves into q as q/y, and the
    // choosing ends.
    run(selectElements(ElementRefSet{eref("q")}));
    EXPECT_FALSE(editor().isChoosingContainer);
    EXPECT_EQ(pathsOf(slide("two").elements), (std::vector<std::string>{"p", "q"}));
    EXPECT_EQ(
        pathsOf(slide("two").elements.at(eref("q")).child.as<ContainerElementModel>()->children),
        (std::vector<std::string>{"q/y"}));
}

TEST_F(EditorActionsTest, UngroupingFreesTheGroupsChildrenAndSelectsOnlyThem)
{
    addSlide("s", {group("g", 100, 200, {box("g/a", 0, 0, 50, 50), box("g/b", 60, 10, 50, 50)}),
                   box("t", 500, 500, 100, 100, TextElementModel{})});
    store().dispatch(SelectSlide{"s"});
    // The text is selected along with the group, to show that ungrouping passes over elements that
    // are not groups.
    run(selectElements(ElementRefSet{eref("g"), eref("t")}));

    run(ungroupElements("s", editor().selectedElementIds));

    // The freed children lose the g/ prefix and come after the elements that were already at the
    // top level.
    EXPECT_EQ(pathsOf(slide("s").elements), (std::vector<std::string>{"t", "a", "b"}));
    // Child positions are relative to the group and become slide positions when freed. With the
    // group at 100, 200, the child a at 0, 0 comes to x 100, and b at 60, 10 comes to 160, 210.
    EXPECT_EQ(at(slide("s").elements, "a").xPos, 100);
    EXPECT_EQ(at(slide("s").elements, "b").xPos, 160);
    EXPECT_EQ(at(slide("s").elements, "b").yPos, 210);
    EXPECT_EQ(at(slide("s").elements, "t").xPos, 500);
    EXPECT_EQ(editor().selectedElementIds, (ElementRefSet{eref("a"), eref("b")}));
}

TEST_F(EditorActionsTest, OpeningAndClosingAGroupAndClickingOutsideIt)
{
    addSlide("s", {group("g", 100, 100, {box("g/a", 0, 0, 50, 50), box("g/b", 60, 0, 50, 50)}),
                   box("t", 500, 500, 100, 100)});
    store().dispatch(SelectSlide{"s"});
    // An element that is not on the slide cannot be opened; the request leaves nothing open and
    // reports no error.
    run(openElementEditing(eref("nothing")));
    EXPECT_TRUE(editor().openElementId.isEmpty());

    run(openElementEditing(eref("g")));
    EXPECT_EQ(editor().openElementId, eref("g"));
    EXPECT_EQ(editor().selectedElementIds, ElementRefSet{eref("g")});
    // The path g/a lies inside the open group, so selecting it must not close the group.
    run(selectElements(ElementRefSet{eref("g/a")}));
    EXPECT_EQ(editor().openElementId, eref("g"));
    // Closing moves the selection from the child back to the group, because the child cannot stay
    // selected once its group is shut.
    run(closeElementEditing());
    EXPECT_TRUE(editor().openElementId.isEmpty());
    EXPECT_EQ(editor().selectedElementIds, ElementRefSet{eref("g")});

    run(openElementEditing(eref("g")));
    // The text lies outside the open group, so selecting it both closes the group and takes over
    // the selection.
    run(selectElements(ElementRefSet{eref("t")}));
    EXPECT_TRUE(editor().openElementId.isEmpty());
    EXPECT_EQ(editor().selectedElementIds, ElementRefSet{eref("t")});
}

TEST_F(EditorActionsTest, SlidePropertyEditsAndClearingTheBackground)
{
    addSlide("s");
    // The rows run in order on the same slide, and each predicate sees what the earlier rows left.
    // The first row sets 7.5, the rejected texts after it must leave that 7.5 in place, and -0 is
    // accepted but stored as plain zero. 1e400 is rejected because it is beyond the range of a
    // double. A flag given for the name is of the wrong kind and is ignored.
    const struct
    {
        SlideProperty property;
        ElementPropertyValue value;
        std::function<bool(const SlideModel &)> holds;
    } cases[] = {
        {SlideProperty::holdTime, ElementPropertyValue::text("7.5"),
         [](const SlideModel &s) { return s.holdTime == 7.5; }},
        {SlideProperty::holdTime, ElementPropertyValue::text(""),
         [](const SlideModel &s) { return s.holdTime == 7.5; }},
        {SlideProperty::holdTime, ElementPropertyValue::text("soon"),
         [](const SlideModel &s) { return s.holdTime == 7.5; }},
        // A hold time is a finite number of seconds, not below 0.
        {SlideProperty::holdTime, ElementPropertyValue::text("abc"),
         [](const SlideModel &s) { return s.holdTime == 7.5; }},
        {SlideProperty::holdTime, ElementPropertyValue::text("-1"),
         [](const SlideModel &s) { return s.holdTime == 7.5; }},
        {SlideProperty::holdTime, ElementPropertyValue::text("-0.5"),
         [](const SlideModel &s) { return s.holdTime == 7.5; }},
        {SlideProperty::holdTime, ElementPropertyValue::text("inf"),
         [](const SlideModel &s) { return s.holdTime == 7.5; }},
        {SlideProperty::holdTime, ElementPropertyValue::text("nan"),
         [](const SlideModel &s) { return s.holdTime == 7.5; }},
        {SlideProperty::holdTime, ElementPropertyValue::text("1e400"),
         [](const SlideModel &s) { return s.holdTime == 7.5; }},
        {SlideProperty::holdTime, ElementPropertyValue::text("-0"),
         [](const SlideModel &s) { return s.holdTime == 0 && !std::signbit(s.holdTime); }},
        {SlideProperty::holdTime, ElementPropertyValue::text("12.25"),
         [](const SlideModel &s) { return s.holdTime == 12.25; }},
        {SlideProperty::name, ElementPropertyValue::text("Finale"),
         [](const SlideModel &s) { return s.name == "Finale"; }},
        {SlideProperty::name, ElementPropertyValue::flag(true),
         [](const SlideModel &s) { return s.name == "Finale"; }},
        {SlideProperty::backgroundColor, ElementPropertyValue::color(0xff102030),
         [](const SlideModel &s) { return s.backgroundColor == 0xff102030u; }},
        {SlideProperty::usePreviousBackground, ElementPropertyValue::flag(true),
         [](const SlideModel &s) { return s.usePreviousBackground; }},
    };
    for (const auto &c : cases) {
        run(updateSlideProperty("s", c.property, c.value));
        // The loop variable refers to the array element itself, so the pointer difference is the
        // row's index, counted from 0.
        EXPECT_TRUE(c.holds(slide("s"))) << "row " << (&c - cases);
    }
    // An edit for a slide that is not in the deck must pass quietly; TearDown fails the test if it
    // reports an error.
    run(updateSlideProperty("missing", SlideProperty::name, ElementPropertyValue::text("x")));

    SlideModel pictured = slide("s");
    pictured.backgroundRef = ImageRef{"pic", ".jpg"};
    pictured.backgroundFileName = "curtain";
    store().dispatch(UpdateSlide{pictured});
    // The reference and the file name describe the same picture and have to be reset together.
    run(clearBackgroundImage("s"));
    EXPECT_EQ(slide("s").backgroundRef, ImageRef{});
    EXPECT_EQ(slide("s").backgroundFileName, "");
}

} // namespace
} // namespace tavrel::testing
