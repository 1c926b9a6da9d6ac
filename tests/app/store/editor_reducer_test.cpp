/*
 * Feeds single actions to the slide editor's slice reducer and checks the slice that comes back,
 * field by field. Many tests start from busyEditor(), whose fields are filled with telling values,
 * so that both what an action clears and what it leaves alone show up in the result. States are
 * shared pointers, and comparing two of them compares addresses: this is how the tests tell a kept
 * slice from an equal copy. The last test goes through the reducer of the whole app state to see
 * that the other slices stay as they were.
 */
#include "app/store/editor/slide_editor_state_reducer.h"

#include "app/store/actions.h"
#include "app/store/app_state.h"
#include "slice_identity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace tavrel {
namespace {

using testing::expectOnlyChanged;
using testing::Slice;

// The slash in a path marks nesting: "g/a" is a child of "g", and the rules for the open element
// rest on that.
ElementRef ref(std::string_view path)
{
    return ElementRef::fromString(path);
}

// Inserts in the order written, which counts because the selection tests compare the order of the
// refs and not just the members.
ElementRefSet refs(std::initializer_list<std::string_view> paths)
{
    ElementRefSet set;
    for (std::string_view path : paths)
        set.insert(ref(path));
    return set;
}

// Goes through the set in its own order, so that comparing two results checks the order too and a
// failed check prints readable paths.
std::vector<std::string> pathsOf(const ElementRefSet &set)
{
    std::vector<std::string> paths;
    for (const ElementRef &r : set)
        paths.push_back(r.path());
    return paths;
}

using Paths = std::vector<std::string>;

// An editor in the middle of work: a slide, a selection, an open group, the add-items mode and
// a buffer waiting for a container, a zoom and the element drawer.
SlideEditorStatePtr busyEditor()
{
    // Each call builds a new object, so two calls give equal contents at different addresses.
    // Tests that check for a kept slice therefore hold on to one state and reduce that one.
    auto e = std::make_shared<SlideEditorState>();
    e->selectedTool = SlideEditorTool::text;
    e->selectedTrioTool = TrioToolSelection{.headshot = true, .actor = false, .track = true};
    e->selectedSlideId = "s1";
    // The add-items mode and the choosing mode are both on here, although entering either one
    // through its action ends the other. With both set, a test can see which of them an action
    // ends.
    e->containerizingId = ref("box");
    e->isChoosingContainer = true;
    // These refs differ from the selection below, so a buffer filled from the wrong set would be
    // noticed.
    e->choosingContainerElementBuffer = refs({"w1", "w2"});
    e->selectedElementIds = refs({"g/a", "g/b"});
    e->openElementId = ref("g");
    // Differs from the 100 of a fresh editor, as the grid does from its false, so a reset of
    // either is visible.
    e->zoomPercent = 140;
    e->showGrid = true;
    e->drawerDisplay = SlideEditorDrawerDisplay::elementProperties;
    // Every copy the reducer makes clears this id. A state with a filled id can therefore come
    // back as the same object only when the reducer made no copy of it.
    e->openContainerItemId = "item-7";
    return e;
}

// An action the editor reducer has no case for. It converts to Action like the real ones and must
// pass through without effect.
struct Foreign
{
    static constexpr std::string_view kName = "Foreign";
};

// Taking an Action lets the tests pass the plain action structs, which convert on the way in. The
// result may be the very pointer passed as state.
SlideEditorStatePtr reduce(const SlideEditorStatePtr &state, const Action &action)
{
    return slideEditorStateReducer(state, action);
}

// A stepped zoom lands on a multiple of ten, rounded back towards the current zoom: from 95, a
// request for 105 gives 100 and one for 85 gives 90. Every result is held between 10 and 300, and
// a request that is not stepped is otherwise taken as it is.
TEST(EditorReducerZoom, SteppedMovesToTheNextTenInTheDirectionOfTheMoveAndClamps)
{
    // One request: the zoom before it, the percent asked for, whether it is a step, and the zoom
    // that must result.
    struct Row
    {
        std::int64_t current;
        std::int64_t percent;
        bool stepped;
        std::int64_t expected;
    };
    const std::vector<Row> rows = {
        {95, 105, true, 100}, // zooming in from 95
        {95, 85, true, 90},   // zooming out from 95
        {105, 95, true, 100}, // zooming out from 105
        {100, 110, true, 110},
        {100, 90, true, 90},
        {100, 100, true, 100}, // no move
        {10, 0, true, 10},     // stepping below the floor
        {300, 310, true, 300}, // stepping above the ceiling
        {100, 5, false, 10},
        {100, 1000, false, 300},
        {100, 71, false, 71}, // a fitted zoom is kept exactly
        {100, -29, false, 10},
        // The extremes of the field: no overflow on the way to the clamp.
        {100, std::numeric_limits<std::int64_t>::min(), true, 10},
        {100, std::numeric_limits<std::int64_t>::max(), true, 300},
        {300, std::numeric_limits<std::int64_t>::min(), false, 10},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.current) + " with " + std::to_string(row.percent) +
                     (row.stepped ? " stepped" : ""));
        // A default state and not busyEditor(): its open container item is already empty, so a
        // copy can equal the original and the identity check below can hold.
        auto state = std::make_shared<SlideEditorState>();
        state->zoomPercent = row.current;
        const SlideEditorStatePtr next =
            reduce(state, SetZoomPercent{.percent = row.percent, .stepped = row.stepped});
        EXPECT_EQ(next->zoomPercent, row.expected);
        // Applies to the rows that end where they began, such as a step from 10 to 0 that is
        // clamped back to 10.
        if (row.expected == row.current) {
            EXPECT_EQ(next, state) << "an unchanged zoom keeps the slice";
        }
    }
}

// The open element survives when the selection has at least one ref and each ref is the open
// element or lies below it, at any depth. One ref outside closes it. The empty selection needs its
// own row, since a plain "all refs are inside" test would be true for it.
TEST(EditorReducerSelection, TheOpenElementStaysOpenOnlyForSelectionsInsideIt)
{
    struct Row
    {
        const char *name;
        ElementRefSet selection;
        bool staysOpen;
    };
    const std::vector<Row> rows = {
        {"children of the open group", refs({"g/a", "g/b"}), true},
        {"the open group itself", refs({"g"}), true},
        {"a grandchild", refs({"g/inner/x"}), true},
        {"one ref outside", refs({"g/a", "other"}), false},
        {"the empty selection", {}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto state = std::make_shared<SlideEditorState>();
        state->openElementId = ref("g");
        // Set to the other drawer first, so that the switch to the element properties is seen to
        // come from the selection.
        state->drawerDisplay = SlideEditorDrawerDisplay::slideProperties;

        const SlideEditorStatePtr next = reduce(state, SelectElements{row.selection});

        EXPECT_EQ(pathsOf(next->selectedElementIds), pathsOf(row.selection));
        EXPECT_EQ(next->drawerDisplay, SlideEditorDrawerDisplay::elementProperties);
        // A default ElementRef stands for no open element.
        EXPECT_EQ(next->openElementId, row.staysOpen ? ref("g") : ElementRef());
    }
}

// The selection is stored in the order given: "g/b" before "g/a" must come back that way and not
// sorted.
TEST(EditorReducerSelection, KeepsTheOrderOfTheSelectionAndTheModes)
{
    const SlideEditorStatePtr state = busyEditor();
    const SlideEditorStatePtr next = reduce(state, SelectElements{refs({"g/b", "g/a", "g/c"})});
    EXPECT_EQ(pathsOf(next->selectedElementIds), (Paths{"g/b", "g/a", "g/c"}));
    EXPECT_EQ(next->containerizingId, ref("box")) << "selecting does not end the modes";
    EXPECT_TRUE(next->isChoosingContainer);
    EXPECT_EQ(next->openContainerItemId, "");

    // The same members in another order is a change: copying keeps the selection's order.
    const SlideEditorStatePtr reordered = reduce(next, SelectElements{refs({"g/a", "g/b", "g/c"})});
    // The open container item was already cleared in next, so the order is the only difference
    // left between the two states. The new pointer shows that the reducer's comparison takes order
    // into account.
    EXPECT_NE(reordered, next);
    EXPECT_EQ(reduce(reordered, SelectElements{refs({"g/a", "g/b", "g/c"})}), reordered);
}

// The batch carries a whole SelectElements inside it, and the editor treats that part like a
// selection sent alone. Only this part is filled in here.
TEST(EditorReducerSelection, BatchedPasteSelectsByTheSameRule)
{
    auto state = std::make_shared<SlideEditorState>();
    state->openElementId = ref("g");
    Batch_AddAndSelectElements insideOpen;
    insideOpen.selectElements.elementIds = refs({"g/new1", "g/new2"});
    const SlideEditorStatePtr kept = reduce(state, insideOpen);
    EXPECT_EQ(pathsOf(kept->selectedElementIds), (Paths{"g/new1", "g/new2"}));
    EXPECT_EQ(kept->openElementId, ref("g"));
    EXPECT_EQ(kept->drawerDisplay, SlideEditorDrawerDisplay::elementProperties);

    // Starts again from the first state, which still has "g" open because reducing does not alter
    // its input. The ref "new" lies outside "g", so the group closes.
    Batch_AddAndSelectElements atTop;
    atTop.selectElements.elementIds = refs({"new"});
    EXPECT_EQ(reduce(state, atTop)->openElementId, ElementRef());
}

TEST(EditorReducerRows, SelectSlideShowsTheSlideWithNothingSelectedOrOpen)
{
    // "s2" is not the slide already selected, so this is a real change of slide.
    const SlideEditorStatePtr next = reduce(busyEditor(), SelectSlide{"s2"});
    EXPECT_EQ(next->selectedSlideId, "s2");
    EXPECT_TRUE(next->selectedElementIds.empty());
    EXPECT_EQ(next->drawerDisplay, SlideEditorDrawerDisplay::slideProperties);
    EXPECT_TRUE(next->openElementId.isEmpty());
    EXPECT_TRUE(next->containerizingId.isEmpty());
    EXPECT_FALSE(next->isChoosingContainer);
    EXPECT_EQ(pathsOf(next->choosingContainerElementBuffer), (Paths{"w1", "w2"}))
        << "ending the modes leaves the buffer";
    // Tool, zoom and grid still hold busyEditor()'s values, which shows that the slide change
    // edits a copy and does not start from a fresh editor.
    EXPECT_EQ(next->selectedTool, SlideEditorTool::text);
    EXPECT_EQ(next->zoomPercent, 140);
    EXPECT_TRUE(next->showGrid);
    EXPECT_EQ(next->openContainerItemId, "");
}

// Both actions end the two container modes, but only the escape also drops the selection and the
// open group. Choosing a tool keeps them.
TEST(EditorReducerRows, SelectToolAndEscape)
{
    // Headshot and actor are the reverse of busyEditor()'s, so an old selection left in place
    // would fail the check.
    const TrioToolSelection trio{.headshot = false, .actor = true, .track = true};
    const SlideEditorStatePtr tool =
        reduce(busyEditor(), SelectTool{.tool = SlideEditorTool::trio, .trioSelection = trio});
    EXPECT_EQ(tool->selectedTool, SlideEditorTool::trio);
    EXPECT_EQ(tool->selectedTrioTool, trio);
    EXPECT_EQ(tool->drawerDisplay, SlideEditorDrawerDisplay::elementProperties);
    EXPECT_TRUE(tool->containerizingId.isEmpty());
    EXPECT_FALSE(tool->isChoosingContainer);
    EXPECT_EQ(pathsOf(tool->selectedElementIds), (Paths{"g/a", "g/b"}));
    EXPECT_EQ(tool->openElementId, ref("g"));

    // Begins from a new busy editor and not from the tool result, so the modes are on again and
    // the escape itself has to end them.
    const SlideEditorStatePtr escaped = reduce(busyEditor(), SlideEditorEscape{});
    EXPECT_TRUE(escaped->openElementId.isEmpty());
    EXPECT_TRUE(escaped->selectedElementIds.empty());
    EXPECT_TRUE(escaped->containerizingId.isEmpty());
    EXPECT_FALSE(escaped->isChoosingContainer);
    EXPECT_EQ(escaped->openContainerItemId, "");
    EXPECT_EQ(escaped->selectedTool, SlideEditorTool::pointer);
    EXPECT_EQ(escaped->selectedSlideId, "s1");
    EXPECT_EQ(escaped->drawerDisplay, SlideEditorDrawerDisplay::elementProperties);
}

// Both values come straight from the action. The open element is not worked out from the selection
// as it is for SelectElements, and the add-items mode goes on.
TEST(EditorReducerRows, SetOpenElementIdSetsTheOpenElementAndTheSelectionTogether)
{
    const SlideEditorStatePtr next =
        reduce(busyEditor(),
               SetOpenElementId{.openElementId = ref("h"), .selectedElementIds = refs({"h/x"})});
    EXPECT_EQ(next->openElementId, ref("h"));
    EXPECT_EQ(pathsOf(next->selectedElementIds), (Paths{"h/x"}));
    EXPECT_EQ(next->containerizingId, ref("box"));
}

TEST(EditorReducerRows, ContainerModes)
{
    // The elementIds of the action do not become the selection: "x" is absent afterwards and the
    // selection is empty. The open group stays open, unlike on entering the choosing mode below.
    const SlideEditorStatePtr entering = reduce(
        busyEditor(), EnterContainerizationMode{
                          .containerId = ref("c"), .elementIds = refs({"x"}), .slideId = "s1"});
    EXPECT_EQ(entering->containerizingId, ref("c"));
    EXPECT_TRUE(entering->selectedElementIds.empty());
    EXPECT_FALSE(entering->isChoosingContainer);
    EXPECT_EQ(entering->openElementId, ref("g"));

    // Leaving the mode selects the container that was being filled, so its id has to be read
    // before it is cleared: "c" moves from containerizingId to the selection.
    const SlideEditorStatePtr exited = reduce(entering, ExitContainerizationMode{});
    EXPECT_EQ(pathsOf(exited->selectedElementIds), (Paths{"c"}));
    EXPECT_TRUE(exited->containerizingId.isEmpty());
    EXPECT_EQ(reduce(exited, ExitContainerizationMode{}), exited)
        << "outside the add-items mode nothing changes";

    // The refs of the action replace the waiting "w1" and "w2" instead of joining them.
    const SlideEditorStatePtr choosing =
        reduce(busyEditor(), EnterContainerChoosingMode{refs({"p", "q"})});
    EXPECT_TRUE(choosing->isChoosingContainer);
    EXPECT_EQ(pathsOf(choosing->choosingContainerElementBuffer), (Paths{"p", "q"}));
    EXPECT_TRUE(choosing->containerizingId.isEmpty());
    EXPECT_TRUE(choosing->selectedElementIds.empty());
    EXPECT_TRUE(choosing->openElementId.isEmpty());

    // Cancelling empties the buffer as well. Ending the mode by another way, such as the preset
    // below, leaves it filled.
    const SlideEditorStatePtr cancelled = reduce(choosing, CancelContainerChoosingMode{});
    EXPECT_FALSE(cancelled->isChoosingContainer);
    EXPECT_TRUE(cancelled->choosingContainerElementBuffer.empty());

    // A preset ends both modes yet keeps the selection.
    const SlideEditorStatePtr preset = reduce(busyEditor(), SelectPreset{"p1"});
    EXPECT_TRUE(preset->containerizingId.isEmpty());
    EXPECT_FALSE(preset->isChoosingContainer);
    EXPECT_EQ(pathsOf(preset->choosingContainerElementBuffer), (Paths{"w1", "w2"}));
    EXPECT_EQ(pathsOf(preset->selectedElementIds), (Paths{"g/a", "g/b"}));
}

// Each edit leaves a selection that suits its outcome: the new element, the new group, the freed
// members, the target container, or what remains after an eviction.
TEST(EditorReducerRows, ElementEditsAdjustTheSelection)
{
    LayoutElementModel added;
    added.uid = ref("new");
    const SlideEditorStatePtr add =
        reduce(busyEditor(), AddElement{.slideId = "s1", .element = added});
    EXPECT_EQ(add->selectedTool, SlideEditorTool::pointer);
    EXPECT_EQ(pathsOf(add->selectedElementIds), (Paths{"new"}));
    EXPECT_EQ(add->drawerDisplay, SlideEditorDrawerDisplay::elementProperties);
    EXPECT_TRUE(add->containerizingId.isEmpty());
    EXPECT_FALSE(add->isChoosingContainer);

    // Deleting "g/a" alone empties the whole selection, although "g/b" was selected too and is not
    // deleted.
    const SlideEditorStatePtr deleted =
        reduce(busyEditor(), DeleteElements{.slideId = "s1", .elementIds = refs({"g/a"})});
    EXPECT_TRUE(deleted->selectedElementIds.empty());
    EXPECT_TRUE(deleted->containerizingId.isEmpty());
    EXPECT_TRUE(deleted->isChoosingContainer) << "deleting ends only the add-items mode";

    const SlideEditorStatePtr grouped =
        reduce(busyEditor(), GroupElements{.groupId = ref("grp"),
                                           .elementIds = refs({"a", "b"}),
                                           .slideId = "s1",
                                           .parentId = {}});
    EXPECT_EQ(pathsOf(grouped->selectedElementIds), (Paths{"grp"}));
    EXPECT_TRUE(grouped->containerizingId.isEmpty());
    EXPECT_FALSE(grouped->isChoosingContainer);

    // The refs to select come with the action; the reducer is not given them by the slide, which
    // is empty here.
    const SlideEditorStatePtr ungrouped =
        reduce(busyEditor(), UngroupElements{.slide = {}, .newSelection = refs({"a", "b"})});
    EXPECT_EQ(pathsOf(ungrouped->selectedElementIds), (Paths{"a", "b"}));
    EXPECT_TRUE(ungrouped->containerizingId.isEmpty());
    EXPECT_FALSE(ungrouped->isChoosingContainer);

    // Eviction filters the current selection: taking "c/i2" out of i1, i2, i3 leaves i1 and i3 in
    // their old order. The ref "elsewhere" was not selected and has no effect.
    auto inContainer = std::make_shared<SlideEditorState>();
    inContainer->selectedElementIds = refs({"c/i1", "c/i2", "c/i3"});
    const SlideEditorStatePtr evicted =
        reduce(inContainer, EvictItemsFromContainer{.slideId = "s1",
                                                    .containerId = ref("c"),
                                                    .elementIds = refs({"c/i2", "elsewhere"})});
    EXPECT_EQ(pathsOf(evicted->selectedElementIds), (Paths{"c/i1", "c/i3"}));

    LayoutElementModel container;
    container.uid = ref("c");
    const SlideEditorStatePtr moved = reduce(
        busyEditor(),
        MoveElementsToContainer{.slide = {}, .container = container, .elementIds = refs({"a"})});
    EXPECT_EQ(pathsOf(moved->selectedElementIds), (Paths{"c"}));
    // Moving elements keeps the add-items mode, where grouping, ungrouping and adding end it.
    EXPECT_EQ(moved->containerizingId, ref("box"));
}

// The state has a filled open container item, which a copy would clear. Getting the same pointer
// back therefore means that an empty list is caught before any copy is made.
TEST(EditorReducerRows, EditsWithoutElementsLeaveTheSliceAsItIs)
{
    const SlideEditorStatePtr state = busyEditor();
    EXPECT_EQ(reduce(state, DeleteElements{.slideId = "s1", .elementIds = {}}), state);
    EXPECT_EQ(reduce(state,
                     GroupElements{
                         .groupId = ref("grp"), .elementIds = {}, .slideId = "s1", .parentId = {}}),
              state);
    EXPECT_EQ(reduce(state, UngroupElements{.slide = {}, .newSelection = {}}), state);
    EXPECT_EQ(
        reduce(state,
               EvictItemsFromContainer{.slideId = "s1", .containerId = ref("c"), .elementIds = {}}),
        state);
}

TEST(EditorReducerRows, SlidesComingAndGoing)
{
    SlideModel slide;
    slide.uid = "s9";
    // The new slide becomes the selected one, while the element selection is carried over.
    const SlideEditorStatePtr added = reduce(busyEditor(), AddNewSlide{slide});
    EXPECT_EQ(added->selectedSlideId, "s9");
    EXPECT_EQ(pathsOf(added->selectedElementIds), (Paths{"g/a", "g/b"}));

    // Held in a variable because the check for another slide needs the same object on both sides.
    const SlideEditorStatePtr state = busyEditor();
    EXPECT_EQ(reduce(state, DeleteSlide{"other"}), state) << "another slide's deletion";

    // Only deleting the slide on show resets the editor's selection, tool, drawer and modes.
    const SlideEditorStatePtr deleted = reduce(state, DeleteSlide{"s1"});
    EXPECT_EQ(deleted->selectedSlideId, "");
    EXPECT_TRUE(deleted->selectedElementIds.empty());
    EXPECT_EQ(deleted->selectedTool, SlideEditorTool::pointer);
    EXPECT_EQ(deleted->drawerDisplay, SlideEditorDrawerDisplay::slideProperties);
    EXPECT_TRUE(deleted->containerizingId.isEmpty());
    EXPECT_FALSE(deleted->isChoosingContainer);
    EXPECT_EQ(deleted->openElementId, ref("g")) << "the row names no open element";
}

TEST(EditorReducerRows, OpeningOrCreatingAShowStartsAFreshEditor)
{
    // Both actions must give the same fresh editor, so they share one set of checks. The buffer is
    // emptied here too, which a mere end of the modes would not do.
    for (const Action &action : {Action(CreateNewShowFile{}), Action(ImportShowData{})}) {
        SCOPED_TRACE(std::string(action.name()));
        const SlideEditorStatePtr next = reduce(busyEditor(), action);
        EXPECT_EQ(next->selectedSlideId, "");
        EXPECT_TRUE(next->selectedElementIds.empty());
        EXPECT_TRUE(next->choosingContainerElementBuffer.empty());
        EXPECT_EQ(next->zoomPercent, 100);
        EXPECT_FALSE(next->showGrid);
        EXPECT_EQ(next->selectedTool, SlideEditorTool::pointer);
        EXPECT_EQ(next->openContainerItemId, "");
    }
}

TEST(EditorReducerIdentity, ActionsThatChangeNothingKeepTheSlice)
{
    const SlideEditorStatePtr state = busyEditor();
    EXPECT_EQ(reduce(state, Foreign{}), state);
    EXPECT_EQ(reduce(state, ChangePrimaryRoute{PrimaryRoute::setup}), state);
    EXPECT_EQ(reduce(state, UpdateSlide{}), state) << "the slides reducer's alone";

    // A handled action whose result equals the current editor keeps the object too, but only
    // once the open container item is "" (every copy clears it).
    const SlideEditorStatePtr grid = reduce(state, SetEditorShowGrid{true});
    EXPECT_NE(grid, state) << "the copy clears the open container item";
    EXPECT_EQ(reduce(grid, SetEditorShowGrid{true}), grid);
    EXPECT_EQ(reduce(SlideEditorState::initial(), SlideEditorEscape{})->zoomPercent, 100);
    const SlideEditorStatePtr initial = SlideEditorState::initial();
    // A fresh editor equals the one already there, so the current object is returned and not a new
    // equal one.
    EXPECT_EQ(reduce(initial, CreateNewShowFile{}), initial);
}

// Runs the full app reducer, since the slice reducer alone could not show an effect on other
// slices. Each action starts from the same initial state.
TEST(EditorReducerIdentity, EditorActionsChangeOnlyTheEditorSlice)
{
    const AppStatePtr state = AppState::initial();
    for (const Action &action :
         {Action(SelectSlide{"s1"}), Action(SetEditorShowGrid{true}),
          Action(SetZoomPercent{.percent = 150, .stepped = false}),
          Action(SelectElements{refs({"a"})}), Action(EnterContainerChoosingMode{refs({"a"})}),
          Action(SelectTool{.tool = SlideEditorTool::square, .trioSelection = {}})}) {
        SCOPED_TRACE(std::string(action.name()));
        const AppStatePtr next = appStateReducer(state, action);
        // Compares the two app states slice by slice and accepts a change in the editor alone.
        expectOnlyChanged(*state, *next, {Slice::editor});
    }
}

} // namespace
} // namespace tavrel
