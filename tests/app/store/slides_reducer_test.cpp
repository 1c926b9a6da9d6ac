/*
 * Runs one action at a time through the slides reducer and checks both the resulting deck and
 * which objects were reused. The usual start is deck(), where slide s1 holds the element tree
 * being edited and the other four slides are empty. Elements are stored relative to their parent,
 * while slideRect reads them back in slide coordinates, so a refitted group shows up as a new
 * rectangle around children that may not have moved. Pointers carry half of the checks: an equal
 * state pointer means the action was refused, an equal slide or element pointer means it was
 * shared and not copied. The last test goes through appStateReducer to show that the other slices
 * stay out of it.
 */
#include "app/store/slides/slides_state_reducer.h"

#include "app/store/actions.h"
#include "app/utils/element_ops_test_support.h"
#include "app/utils/element_tree.h"
#include "core/rendering/layout_block.h"
#include "core/slides/imported_show_data.h"
#include "slice_identity.h"
#include "slides_test_deck.h"
#include "store_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tavrel;
using namespace tavrel::ops_testing;
using namespace tavrel::testing;

namespace {

// Elements are named by slash paths, so one call can select a nested element and a top-level one
// together, as in g/h/x and t.
ElementRefSet refSet(std::initializer_list<std::string_view> paths)
{
    ElementRefSet set;
    for (std::string_view path : paths)
        set.insert(eref(path));
    return set;
}

// Calls the slice's reducer without the root reducer and takes any action struct that converts to
// Action. Comparing the result with the state passed in compares pointers, which is how the tests
// recognise an action that did nothing.
SlidesStatePtr reduceSlides(const SlidesStatePtr &state, const Action &action)
{
    return slidesStateReducer(state, action);
}

// Walks the map in its own order and prints key@index, so one comparison checks the place in the
// map and the stored index together. With s2 deleted from the deck, the slide after s1 has to read
// s3@2.
std::vector<std::string> deckOrder(const SlidesState &state)
{
    std::vector<std::string> uids;
    for (const auto &entry : state.slides)
        uids.push_back(entry.key + "@" + std::to_string(entry.value->index));
    return uids;
}

// Every slide but `edited` is the very slide it was.
void expectOtherSlidesShared(const SlidesState &before, const SlidesState &after,
                             const std::string &edited = "s1")
{
    // The loop runs over the slides of before, so a slide the action added is not looked at.
    // Passing the added uid as edited therefore compares the whole old deck, s1 included.
    for (const auto &entry : before.slides) {
        if (entry.key != edited) {
            EXPECT_EQ(after.slides.ptr(entry.key), entry.value) << entry.key;
        }
    }
}

} // namespace

TEST(SlidesStateReducer, ActionsOfOtherSlicesAndFailedChecksReturnTheSameState)
{
    const SlidesStatePtr state = deck();
    // The refusals fall into groups: actions meant for other slices, unknown slides, empty
    // selections, elements not found in the scope, and moves that end where they began. Some are
    // less plain: r is already the last and so the frontmost element, g/a is not a direct child of
    // the top level where the grouping takes place, a slide of width 0 has no centre to move to,
    // and g is a group, so nothing can be evicted from it as from a container.
    const std::vector<Action> unchanged{
        SelectSlide{"s1"},
        SetEditorShowGrid{true},
        DeleteSlide{"nope"},
        ReorderSlides{2, 2},
        UpdateSlide{slide("nope", 0)},
        AddElement{"", box("n", 0, 0, 1, 1)},
        AddElement{"nope", box("n", 0, 0, 1, 1)},
        AddElements{"s1", {}},
        DeleteElements{"s1", {}},
        DeleteElements{"s1", refSet({"zz"})},
        UpdateElementProperties{
            {eref("t")}, "nope", ElementProperty::xPos, ElementPropertyValue::text("5")},
        UpdateElementProperties{
            {eref("t")}, "s1", ElementProperty::fontSize, ElementPropertyValue::text("")},
        AlignElements{"s1", {}, ElementAlignmentAction::left, {}},
        DistributeElements{"s1", ElementDistributeAction::fromLeft, {}, {}},
        DistributeElements{"s1", ElementDistributeAction::fromLeft, {eref("zz")}, {}},
        ArrangeElements{ElementArrangeAction::bringToFront, refSet({"r"}), "s1", {}},
        ArrangeElements{ElementArrangeAction::bringToFront, {}, "s1", {}},
        HardMoveElements{ElementHardMoveAction::center, {eref("t")}, "s1", QSizeF(0, 1080), {}},
        HardMoveElements{ElementHardMoveAction::center, {eref("zz")}, "s1", QSizeF(1920, 1080), {}},
        GroupElements{eref("new"), refSet({"g/a", "zz"}), "s1", {}},
        GroupElements{eref("new"), {}, "s1", {}},
        UngroupElements{slide("nope", 0), {}},
        EnterContainerizationMode{eref("c"), refSet({"zz"}), "s1"},
        EnterContainerizationMode{ElementRef(), refSet({"t"}), "s1"},
        MoveElementsToContainer{slide("nope", 0), box("c", 0, 0, 1, 1), {}},
        EvictItemsFromContainer{"s1", eref("g"), refSet({"g/a"})},
        ReorderContainerItems{"s1", eref("c"), ElementRef(), 0, 1},
        ReorderContainerItems{"s1", eref("c"), eref("c/i1"), 1, 1},
    };
    for (const Action &action : unchanged) {
        SCOPED_TRACE(action.name());
        // This compares the pointers, so a reducer that returned an equal copy would fail here.
        EXPECT_EQ(reduceSlides(state, action), state);
    }
}

TEST(SlidesStateReducer, ImportNewShowAndOrientationReplaceTheDeck)
{
    const SlidesStatePtr state = deck();
    auto imported = std::make_shared<ImportedShowData>();
    // The imported deck replaces the old one and is not merged into it: only x remains of six
    // possible slides.
    imported->slideData.slides.insert("x", slide("x", 0));
    const SlidesStatePtr opened = reduceSlides(state, ImportShowData{imported});
    EXPECT_EQ(deckOrder(*opened), (std::vector<std::string>{"x@0"}));
    // An import without data is ignored, and the open deck stays.
    EXPECT_EQ(reduceSlides(state, ImportShowData{nullptr}), state);

    const SlidesStatePtr fresh = reduceSlides(state, CreateNewShowFile{});
    EXPECT_NE(fresh, state);
    EXPECT_TRUE(fresh->slides.empty());

    // The action brings the whole converted deck along, so the reducer puts this map in place of
    // its own slides and does not turn them itself.
    SlideMap turned;
    turned.insert("y", slide("y", 0));
    EXPECT_EQ(
        deckOrder(*reduceSlides(state, UpdateSlideOrientation{turned, SlideOrientation::portrait})),
        (std::vector<std::string>{"y@0"}));
}

TEST(SlidesStateReducer, AddsReplacesAndDeletesSlides)
{
    const SlidesStatePtr state = deck();
    const SlidesStatePtr added = reduceSlides(state, AddNewSlide{slide("s5", 5)});
    EXPECT_EQ(deckOrder(*added).back(), "s5@5");
    // Naming s5 as the edited slide keeps s1 in the comparison, which the default argument would
    // skip.
    expectOtherSlidesShared(*state, *added, "s5");

    // The copy keeps uid s2 and index 2. AddNewSlide goes by uid, so a known one replaces the
    // slide where it stands and the deck does not grow.
    SlideModel renamed = state->slides.at("s2");
    renamed.name = "Finale";
    const SlidesStatePtr replaced = reduceSlides(state, AddNewSlide{renamed});
    EXPECT_EQ(deckOrder(*replaced), deckOrder(*state)) << "replaced in place";
    EXPECT_EQ(replaced->slides.at("s2").name, "Finale");
    EXPECT_EQ(reduceSlides(state, AddNewSlide{slide("", 5)}), state) << "a slide needs a uid";

    EXPECT_EQ(reduceSlides(state, UpdateSlide{renamed})->slides.at("s2").name, "Finale");

    const SlidesStatePtr deleted = reduceSlides(state, DeleteSlide{"s2"});
    // Slides behind the deleted one close the gap: s3 goes from index 3 to 2 and s4 from 4 to 3.
    // s0 and s1 keep their index, so they can stay the same objects, while s3 needs a new slide
    // around its unchanged elements.
    EXPECT_EQ(deckOrder(*deleted), (std::vector<std::string>{"s0@0", "s1@1", "s3@2", "s4@3"}));
    EXPECT_EQ(deleted->slides.ptr("s0"), state->slides.ptr("s0"));
    EXPECT_EQ(deleted->slides.ptr("s1"), state->slides.ptr("s1"));
    EXPECT_EQ(deleted->slides.at("s3").elements, state->slides.at("s3").elements);
    EXPECT_EQ(deckOrder(*state).size(), 5u) << "the state given is untouched";
}

TEST(SlidesStateReducer, ReordersSlidesByTheReorderableListRule)
{
    auto four = std::make_shared<SlidesState>();
    for (int i = 0; i < 4; ++i)
        four->slides.insert("s" + std::to_string(i), slide("s" + std::to_string(i), i));
    // from is a place in the deck and to is a gap counted while the slide is still in its old
    // place, so to may be as high as the number of slides. Moving towards the end lands one lower:
    // 0 to 3 ends at index 2, and 0 to 4 at index 3. Moving towards the start lands on to itself:
    // 3 to 0 ends at index 0.
    struct Row
    {
        std::int64_t from;
        std::int64_t to;
        std::vector<std::string> expected;
    };
    for (const Row &row : std::vector<Row>{
             {0, 3, {"s1@0", "s2@1", "s0@2", "s3@3"}},
             {0, 4, {"s1@0", "s2@1", "s3@2", "s0@3"}},
             {3, 0, {"s3@0", "s0@1", "s1@2", "s2@3"}},
             {2, 1, {"s0@0", "s2@1", "s1@2", "s3@3"}},
         }) {
        // The leading colons are needed: with using namespace tavrel, a bare testing could mean
        // gtest's namespace or tavrel::testing.
        SCOPED_TRACE(::testing::Message() << row.from << " to " << row.to);
        const SlidesStatePtr next = reduceSlides(four, ReorderSlides{row.from, row.to});
        EXPECT_EQ(deckOrder(*next), row.expected);
    }
    // The deck order is the slides' index, whatever order the map holds them in.
    auto shuffled = std::make_shared<SlidesState>();
    // The map holds b first although a has index 0. Moving place 0 to the end must take a and give
    // b, a; going by the map's order would take b and give a, b.
    shuffled->slides.insert("b", slide("b", 1));
    shuffled->slides.insert("a", slide("a", 0));
    EXPECT_EQ(deckOrder(*reduceSlides(shuffled, ReorderSlides{0, 2})),
              (std::vector<std::string>{"b@0", "a@1"}));
    // With four slides, from must lie in 0 to 3 and to in 0 to 4. The pairs test a move to the
    // same place, both ends of from and one step past the highest to.
    for (const auto &[from, to] : std::vector<std::pair<int, int>>{{1, 1}, {-1, 2}, {4, 0}, {0, 5}})
        EXPECT_EQ(reduceSlides(four, ReorderSlides{from, to}), four) << from << " to " << to;
}

TEST(SlidesStateReducer, AddsElementsInFrontOrInPlace)
{
    const SlidesStatePtr state = deck();
    // The map's order is the stacking order with the front at the end, so a new element goes
    // behind r in the list.
    const SlidesStatePtr added = reduceSlides(state, AddElement{"s1", box("n", 1, 2, 3, 4)});
    EXPECT_EQ(pathsOf(elementsOf(added)), (std::vector<std::string>{"t", "g", "c", "r", "n"}));
    expectOtherSlidesShared(*state, *added);
    EXPECT_EQ(elementsOf(added).ptr(eref("g")), elementsOf(state).ptr(eref("g")));

    // An element whose path is already on the slide takes the new values but keeps its place in
    // the stacking order.
    const SlidesStatePtr replaced = reduceSlides(state, AddElement{"s1", box("t", 9, 9, 9, 9)});
    EXPECT_EQ(pathsOf(elementsOf(replaced)), pathsOf(elementsOf(state)));
    EXPECT_EQ(elementsOf(replaced).at(eref("t")).xPos, 9.0);

    // One new element and one known one in a single paste: r is updated where it stands and p1
    // goes to the end, so the pasted order does not decide the result.
    const ElementMap pasted = mapOf({box("p1", 0, 0, 1, 1), box("r", 5, 5, 5, 5)});
    const SlidesStatePtr merged = reduceSlides(state, AddElements{"s1", pasted});
    EXPECT_EQ(pathsOf(elementsOf(merged)), (std::vector<std::string>{"t", "g", "c", "r", "p1"}));
    EXPECT_EQ(elementsOf(merged).at(eref("r")).xPos, 5.0);
    // The slides slice takes the adding half of the batch, so the elements must equal those of a
    // plain AddElements.
    const SlidesStatePtr batch =
        reduceSlides(state, Batch_AddAndSelectElements{AddElements{"s1", pasted},
                                                       SelectElements{refSet({"p1"})}});
    EXPECT_EQ(elementsOf(batch), elementsOf(merged));
}

TEST(SlidesStateReducer, DeletesElementsWhereverTheyLie)
{
    const SlidesStatePtr state = deck();
    // One nested and one top-level element go in the same action. With g/h/x gone, g/h shrinks to
    // g/h/y, which stays at 100 + 50 + 30 = 180 and 100 + 50 + 40 = 190 on the slide. g keeps its
    // size because g/a and g/h/y still reach its corners.
    const SlidesStatePtr next = reduceSlides(state, DeleteElements{"s1", refSet({"g/h/x", "t"})});
    EXPECT_EQ(pathsOf(elementsOf(next)), (std::vector<std::string>{"g", "c", "r"}));
    EXPECT_EQ(slideRect(elementsOf(next), "g/h"), QRectF(180, 190, 20, 20));
    EXPECT_EQ(slideRect(elementsOf(next), "g"), QRectF(100, 100, 100, 110));
    expectConsistent(elementsOf(next));
    expectOtherSlidesShared(*state, *next);
    EXPECT_EQ(elementsOf(next).ptr(eref("c")), elementsOf(state).ptr(eref("c")));
}

TEST(SlidesStateReducer, UpdatesElementPropertiesAndRefitsTheirGroups)
{
    const SlidesStatePtr state = deck();
    const SlidesStatePtr moved = reduceSlides(
        state,
        UpdateElementProperties{
            {eref("g/h/x")}, "s1", ElementProperty::xPos, ElementPropertyValue::text("102")});
    // The refit climbs through both groups. The child's right edge is now at 270, so g, which
    // starts at 100, widens from 100 to 170. The height stays 110 because g/h/y still ends at 210.
    EXPECT_EQ(slideRect(elementsOf(moved), "g/h/x"), QRectF(250, 150, 20, 20));
    EXPECT_EQ(slideRect(elementsOf(moved), "g"), QRectF(100, 100, 170, 110));
    expectConsistent(elementsOf(moved));
    expectOtherSlidesShared(*state, *moved);

    // An accepted edit that found nothing still counts as a change of an equal slide.
    const SlidesStatePtr none = reduceSlides(
        state, UpdateElementProperties{
                   {eref("zz")}, "s1", ElementProperty::xPos, ElementPropertyValue::text("5")});
    // The state object is new while the slide in it compares equal by value, and its element map
    // still shares the old storage, so nothing was copied for the edit.
    EXPECT_NE(none, state);
    EXPECT_EQ(none->slides.at("s1"), state->slides.at("s1"));
    EXPECT_TRUE(elementsOf(none).sharesStorageWith(elementsOf(state)));
}

TEST(SlidesStateReducer, TakesTheCanvasGeometry)
{
    const SlidesStatePtr state = deck();
    OrderedMap<ElementRef, LayoutBlock> blocks;
    // A block's position is relative to the parent: -100 in g, which stands at slide x 100, puts
    // g/a at slide x 0. g then reaches from 0 to the right edge of g/h at 200.
    blocks.insert(eref("g/a"), LayoutBlock{eref("g/a"), nullptr, -100, 0, 50, 50, 0.2});
    const SlidesStatePtr next = reduceSlides(state, UpdateElementDimensions{"s1", blocks});
    EXPECT_EQ(slideRect(elementsOf(next), "g"), QRectF(0, 100, 200, 110));
    EXPECT_EQ(at(elementsOf(next), "g/a").rotation, 0.2);
    // The origin of g moved 100 to the left, so g/h has to be shifted by 100 within g for its
    // children to stay where they were on the slide.
    EXPECT_EQ(slideRect(elementsOf(next), "g/h/y"), QRectF(180, 190, 20, 20));
    expectOtherSlidesShared(*state, *next);
}

TEST(SlidesStateReducer, AlignsAtTheTopLevelAndInsideAnOpenGroup)
{
    const SlidesStatePtr state = deck();
    const ElementMap &elements = elementsOf(state);
    const SlidesStatePtr top =
        reduceSlides(state, AlignElements{"s1",
                                          {elements.at(eref("t")), elements.at(eref("r"))},
                                          ElementAlignmentAction::left,
                                          {}});
    // The common line is the mean of the selected edges: left edges at 0 and 700 meet at 350.
    EXPECT_EQ(elementsOf(top).at(eref("t")).xPos, 350.0);
    EXPECT_EQ(elementsOf(top).at(eref("r")).xPos, 350.0);
    EXPECT_EQ(elementsOf(top).ptr(eref("g")), elements.ptr(eref("g")));

    // Inside g: g/a's right edge goes to the line of both right edges; g/h stays and g refits.
    const SlidesStatePtr inside =
        reduceSlides(state, AlignElements{"s1",
                                          {at(elements, "g/a"), at(elements, "g/h")},
                                          ElementAlignmentAction::right,
                                          eref("g")});
    // The right edges at 150 and 200 meet at their mean, 175. Both children are 50 wide, so both
    // start at 125, and g closes around them with a width of 50.
    EXPECT_EQ(slideRect(elementsOf(inside), "g/a"), QRectF(125, 100, 50, 50));
    EXPECT_EQ(slideRect(elementsOf(inside), "g/h"), QRectF(125, 150, 50, 60));
    EXPECT_EQ(slideRect(elementsOf(inside), "g"), QRectF(125, 100, 50, 110));
    expectConsistent(elementsOf(inside));

    // A stale element of the action never comes back into the slide.
    const SlidesStatePtr stale =
        reduceSlides(state, AlignElements{"s1",
                                          {box("gone", 3, 3, 3, 3), elements.at(eref("t"))},
                                          ElementAlignmentAction::top,
                                          {}});
    // The action carries whole elements, so the reducer has to look each one up in the slide
    // before it writes; storing them as given would bring a deleted element back.
    EXPECT_FALSE(elementsOf(stale).contains(eref("gone")));

    // An unknown slide and an unknown open group are both refused, even though t itself exists.
    EXPECT_EQ(reduceSlides(state, AlignElements{"nope",
                                                {elements.at(eref("t"))},
                                                ElementAlignmentAction::left,
                                                eref("g")}),
              state);
    EXPECT_EQ(reduceSlides(state, AlignElements{"s1",
                                                {elements.at(eref("t"))},
                                                ElementAlignmentAction::left,
                                                eref("zz")}),
              state);
}

TEST(SlidesStateReducer, DistributesWithTheCurrentValues)
{
    const SlidesStatePtr state = deck();
    // The elements are given as r, t, g but packed by their present position. Starting at t's left
    // edge, each begins where the one before ends: t at 0, g at 0 + 100, r at 100 + 100.
    const SlidesStatePtr top = reduceSlides(
        state, DistributeElements{
                   "s1", ElementDistributeAction::fromLeft, {eref("r"), eref("t"), eref("g")}, {}});
    EXPECT_EQ(elementsOf(top).at(eref("t")).xPos, 0.0);
    EXPECT_EQ(elementsOf(top).at(eref("g")).xPos, 100.0);
    EXPECT_EQ(elementsOf(top).at(eref("r")).xPos, 200.0);
    EXPECT_EQ(slideRect(elementsOf(top), "g/h/x"), QRectF(150, 150, 20, 20));

    const SlidesStatePtr single = reduceSlides(
        state, DistributeElements{"s1", ElementDistributeAction::center, {eref("t")}, {}});
    EXPECT_NE(single, state) << "one element moves nothing, but counts as an edit";
    EXPECT_EQ(elementsOf(single), elementsOf(state));

    // The selection is given in reverse, yet g/a stays on top because it lies higher. It ends at
    // 150, where g/h already begins, so neither moves.
    const SlidesStatePtr inside = reduceSlides(
        state, DistributeElements{
                   "s1", ElementDistributeAction::fromTop, {eref("g/h"), eref("g/a")}, eref("g")});
    EXPECT_EQ(slideRect(elementsOf(inside), "g/a"), QRectF(100, 100, 50, 50));
    EXPECT_EQ(slideRect(elementsOf(inside), "g/h"), QRectF(150, 150, 50, 60));
    expectConsistent(elementsOf(inside));
    EXPECT_EQ(reduceSlides(state,
                           DistributeElements{
                               "s1", ElementDistributeAction::fromTop, {eref("g/a")}, eref("zz")}),
              state);
}

TEST(SlidesStateReducer, ArrangesTheStackingOrderOfTheScope)
{
    const SlidesStatePtr state = deck();
    // The two selected neighbours step forward together past c and keep their order. Moved one by
    // one without that care, t would just change places with g.
    const SlidesStatePtr forward = reduceSlides(
        state, ArrangeElements{ElementArrangeAction::bringForward, refSet({"t", "g"}), "s1", {}});
    EXPECT_EQ(pathsOf(elementsOf(forward)), (std::vector<std::string>{"c", "t", "g", "r"}));
    // Arranging reorders the entries and leaves the elements alone, so the moved ones are still
    // the same objects too.
    for (const char *path : {"t", "g", "c", "r"})
        EXPECT_EQ(elementsOf(forward).ptr(eref(path)), elementsOf(state).ptr(eref(path)));

    const SlidesStatePtr inside = reduceSlides(
        state, ArrangeElements{ElementArrangeAction::sendToBack, refSet({"g/h"}), "s1", eref("g")});
    // The back is the start of the list, inside a group as on the slide.
    EXPECT_EQ(pathsOf(*childrenOf(elementsOf(inside).at(eref("g")).child)),
              (std::vector<std::string>{"g/h", "g/a"}));
    EXPECT_EQ(slideRect(elementsOf(inside), "g"), QRectF(100, 100, 100, 110));
}

TEST(SlidesStateReducer, PlacesElementsOnTheSlideOrInTheOpenGroup)
{
    const SlidesStatePtr state = deck();
    const SlidesStatePtr centred = reduceSlides(
        state,
        HardMoveElements{ElementHardMoveAction::center, {eref("r")}, "s1", QSizeF(1920, 1080), {}});
    const LayoutElementModel &r = elementsOf(centred).at(eref("r"));
    // The unrotated size counts: (1920 - 400) / 2 = 760 and (1080 - 200) / 2 = 440. The rotation
    // neither enters the sum nor gets lost.
    EXPECT_EQ(QPointF(r.xPos, r.yPos), QPointF(760, 440));
    EXPECT_EQ(r.rotation, 0.5);

    // Inside a group 600 wide, a 100-wide child goes to x 500 before the group is refitted.
    auto wide = std::make_shared<SlidesState>();
    wide->slides.insert(
        "s", slide("s", 0,
                   mapOf({group("G", 100, 100,
                                {box("G/a", 0, 0, 600, 50), box("G/b", 0, 60, 100, 50)})})));
    const SlidesStatePtr placed = reduceSlides(
        wide,
        HardMoveElements{
            ElementHardMoveAction::fullRight, {eref("G/b")}, "s", QSizeF(1920, 1080), eref("G")});
    // The group's width, not the slide's, sets the right edge here: 600 - 100 = 500 in G is 100 +
    // 500 = 600 on the slide. G/a still spans the full width, so the refit leaves G as it was.
    EXPECT_EQ(slideRect(elementsOf(placed, "s"), "G/b"), QRectF(600, 160, 100, 50));
    EXPECT_EQ(slideRect(elementsOf(placed, "s"), "G"), QRectF(100, 100, 600, 110));
    expectConsistent(elementsOf(placed, "s"));
}

TEST(SlidesStateReducer, GroupsAndUngroups)
{
    const SlidesStatePtr state = deck();
    // The new group goes to the front and encloses the members' unrotated boxes: from t's corner
    // at (0, 0) to r's at 700 + 400 = 1100 and 500 + 200 = 700.
    const SlidesStatePtr grouped =
        reduceSlides(state, GroupElements{eref("new"), refSet({"r", "t"}), "s1", {}});
    EXPECT_EQ(pathsOf(elementsOf(grouped)), (std::vector<std::string>{"g", "c", "new"}));
    EXPECT_EQ(slideRect(elementsOf(grouped), "new"), QRectF(0, 0, 1100, 700));
    EXPECT_EQ(slideRect(elementsOf(grouped), "new/r"), QRectF(700, 500, 400, 200));
    expectOtherSlidesShared(*state, *grouped);

    // The new group's path starts with that of the open group, and g is left with it as its one
    // child. Grouping g/h moves its children up, so g/h/y becomes g/new/y at the same slide
    // position.
    const SlidesStatePtr inGroup =
        reduceSlides(state, GroupElements{eref("g/new"), refSet({"g/a", "g/h"}), "s1", eref("g")});
    EXPECT_EQ(pathsOf(*childrenOf(elementsOf(inGroup).at(eref("g")).child)),
              (std::vector<std::string>{"g/new"}));
    EXPECT_EQ(slideRect(elementsOf(inGroup), "g/new/y"), QRectF(180, 190, 20, 20))
        << "the grouped subgroup is dissolved one level";
    expectConsistent(elementsOf(inGroup));

    // UngroupElements carries the finished slide. The reducer stores it as given, which this
    // made-up content shows, and does not take a group apart itself.
    SlideModel ungrouped = state->slides.at("s1");
    ungrouped.elements = mapOf({box("only", 0, 0, 1, 1)});
    const SlidesStatePtr next = reduceSlides(state, UngroupElements{ungrouped, refSet({"only"})});
    EXPECT_EQ(pathsOf(elementsOf(next)), (std::vector<std::string>{"only"}));
    expectOtherSlidesShared(*state, *next);
}

TEST(SlidesStateReducer, MovesElementsIntoAndOutOfContainers)
{
    const SlidesStatePtr state = deck();
    // c is both the container and part of the selection. It has to be skipped, or it would be
    // moved into itself; t leaves the top level and is found again as c/t.
    const SlidesStatePtr entered =
        reduceSlides(state, EnterContainerizationMode{eref("c"), refSet({"t", "c"}), "s1"});
    EXPECT_EQ(pathsOf(elementsOf(entered)), (std::vector<std::string>{"g", "c", "r"}));
    EXPECT_TRUE(retrieveLayoutElement(elementsOf(entered), eref("c/t")));

    // The container also comes with the action. The changed width shows that the given one
    // replaces the slide's, while r leaves the top level.
    LayoutElementModel container = elementsOf(state).at(eref("c"));
    container.width = 1234;
    const SlidesStatePtr moved = reduceSlides(
        state, MoveElementsToContainer{state->slides.at("s1"), container, refSet({"r", "c"})});
    EXPECT_EQ(pathsOf(elementsOf(moved)), (std::vector<std::string>{"t", "g", "c"}));
    EXPECT_EQ(elementsOf(moved).at(eref("c")).width, 1234.0);

    // Evicted items drop the container from their path, so c/i1 becomes i1, and go to the front in
    // their old order. The container stays on the slide even with both items gone.
    const SlidesStatePtr evicted =
        reduceSlides(state, EvictItemsFromContainer{"s1", eref("c"), refSet({"c/i1", "c/i2"})});
    EXPECT_EQ(pathsOf(elementsOf(evicted)),
              (std::vector<std::string>{"t", "g", "c", "r", "i1", "i2"}));
    for (const char *item : {"i1", "i2"}) {
        const LayoutElementModel &e = elementsOf(evicted).at(eref(item));
        EXPECT_EQ(QPointF(e.xPos, e.yPos), QPointF(50, 150)) << item;
    }

    // The target is a gap as for slides: once c/i1 is taken out of place 0, gap 2 becomes place 1,
    // behind c/i2.
    const SlidesStatePtr reordered =
        reduceSlides(state, ReorderContainerItems{"s1", eref("c"), eref("c/i1"), 0, 2});
    EXPECT_EQ(pathsOf(*childrenOf(elementsOf(reordered).at(eref("c")).child)),
              (std::vector<std::string>{"c/i2", "c/i1"}));
    expectOtherSlidesShared(*state, *reordered);
}

TEST(SlidesStateReducer, AnElementEditThroughTheRootReducerChangesTheSlidesSliceAlone)
{
    // The deck is put into a copy of the initial state before any reducer sees it; from then on
    // the state is read through before and not changed.
    auto start = std::make_shared<AppState>(*AppState::initial());
    start->slidesState = deck();
    const AppStatePtr before = start;
    OrderedMap<ElementRef, LayoutBlock> blocks;
    // g/h starts at (150, 150) on the slide, so the position (5, 5) inside it reads back as (155,
    // 155).
    blocks.insert(eref("g/h/x"), LayoutBlock{eref("g/h/x"), nullptr, 5, 5, 20, 20, 0});
    const AppStatePtr after = appStateReducer(before, UpdateElementDimensions{"s1", blocks});
    tavrel::testing::expectOnlyChanged(*before, *after, {tavrel::testing::Slice::slides});
    expectOtherSlidesShared(*before->slidesState, *after->slidesState);
    EXPECT_EQ(slideRect(elementsOf(after->slidesState), "g/h/x"), QRectF(155, 155, 20, 20));
}
