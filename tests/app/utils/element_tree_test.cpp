/*
 * Exercises the operations that look up, edit, refit and remove elements in a nested tree, mostly
 * on one small slide with known coordinates. Edits return a new tree: the path to the change is
 * rebuilt, the groups along it are fitted again from the inside out, and elements off that path
 * keep their pointers. Since children are placed relative to their group, moving a group's corner
 * means shifting its children the other way. The tests therefore compare slide rectangles for what
 * is seen, stored positions for the shift, and pointers for what was shared.
 */
#include "app/utils/element_dimensions.h"
#include "app/utils/element_tree.h"

#include "core/rendering/element_views.h"
#include "element_ops_test_support.h"

#include <gtest/gtest.h>

using namespace tavrel;
using namespace tavrel::ops_testing;

namespace {

// t: a text; g: a group holding g/a and the group g/h (g/h/x, g/h/y); c: a container; r: a
// rotated shape. On the slide: g at (100, 100) 100 x 110, g/h at (150, 150) 50 x 60.
ElementMap nestedSlide()
{
    // The second child reaches 30 + 20 = 50 across and 40 + 20 = 60 down, which gives g/h its
    // size. Placed at (50, 50), it in turn stretches g to 100 by 110, past the 50 by 50 of g/a.
    const LayoutElementModel inner =
        group("g/h", 50, 50, {box("g/h/x", 0, 0, 20, 20), box("g/h/y", 30, 40, 20, 20)});
    // The order t, g, c, r is the stacking order that later tests expect to find again.
    return mapOf({
        box("t", 0, 0, 100, 50, TextElementModel{"Hello", {}}),
        group("g", 100, 100, {box("g/a", 0, 0, 50, 50), inner}),
        container("c", 500, 0, 400, 300, {box("c/i1", 0, 0, 100, 50), box("c/i2", 0, 0, 100, 50)}),
        box("r", 700, 500, 100, 100, ShapeElementModel{}, 0.5),
    });
}

// Throws when the path names nothing, and gives null when the element there holds no children.
const ElementMap *childrenAt(const ElementMap &tree, std::string_view path)
{
    return childrenOf(at(tree, path).child);
}

// Gives the message for comparison as a whole, so the exact wording of an error is part of what
// these tests fix.
std::string errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(RetrieveLayoutElement, FindsElementsAtEveryDepthAndNothingOffThePaths)
{
    const ElementMap slide = nestedSlide();
    struct Row
    {
        const char *path;
        bool found;
    };
    // The failing paths break at different points: an unknown first segment (zz/a), an unknown
    // child (g/zz), and a step below an element that holds no children (t/x and g/h/y/deeper).
    // Each must end in null, not in an exception.
    for (const Row &row : std::vector<Row>{{"", false},
                                           {"t", true},
                                           {"t/x", false},
                                           {"g/a", true},
                                           {"g/h", true},
                                           {"g/h/y", true},
                                           {"g/zz", false},
                                           {"g/h/y/deeper", false},
                                           {"c/i2", true},
                                           {"zz", false},
                                           {"zz/a", false}}) {
        SCOPED_TRACE(row.path);
        const ElementMap::ValuePtr found = retrieveLayoutElement(slide, eref(row.path));
        EXPECT_EQ(found != nullptr, row.found);
        if (found) {
            EXPECT_EQ(found->uid, eref(row.path));
        }
    }
    EXPECT_EQ(retrieveLayoutElement(ElementMap{}, eref("t")), nullptr);
    EXPECT_EQ(retrieveLayoutElement(slide, ElementRef()), nullptr);
    // The very stored element, not a copy.
    EXPECT_EQ(retrieveLayoutElement(slide, eref("g/h/x")),
              childrenAt(slide, "g/h")->ptr(eref("g/h/x")));
}

TEST(FollowPath, ReplacesTheElementInPlaceAndReportsPathsThatLeadNowhere)
{
    const ElementMap slide = nestedSlide();
    // Takes the target's full path but starts from the top-level element on it, and returns a new
    // version of that top-level element.
    const LayoutElementModel top =
        followPath(eref("g/h/x"), slide.at(eref("g")),
                   [](const LayoutElementModel &e) { return e.copyWithOffset(1, 2); });
    const ElementMap *h = childrenOf(childrenOf(top.child)->at(eref("g/h")).child);
    EXPECT_EQ(h->keys(), refs({"g/h/x", "g/h/y"}));
    // The moved child stays at x = 1. Fitting g/h would have shifted it back to 0, so followPath
    // only replaces the element and leaves the fitting to its callers.
    EXPECT_EQ(h->at(eref("g/h/x")).xPos, 1.0);
    // The sibling beside the target, and g/a one level up, are handed on as the same objects.
    EXPECT_EQ(h->ptr(eref("g/h/y")), childrenAt(slide, "g/h")->ptr(eref("g/h/y")));
    EXPECT_EQ(childrenOf(top.child)->ptr(eref("g/a")), childrenAt(slide, "g")->ptr(eref("g/a")));

    // An edit that does nothing, so any error below comes from the path and not from the edit.
    const auto same = [](const LayoutElementModel &e) { return e; };
    EXPECT_EQ(errorOf([&] { followPath(ElementRef(), slide.at(eref("g")), same); }),
              "Unable to find element to update");
    EXPECT_EQ(errorOf([&] { followPath(eref("t/x"), slide.at(eref("t")), same); }),
              "Dead End Error. Element provided does not implement MultiChildElementModel. "
              "Element Child Type is TextElementModel");
    // The message names g/zz, the first ref that could not be found, and not the full target
    // g/zz/q.
    EXPECT_EQ(errorOf([&] { followPath(eref("g/zz/q"), slide.at(eref("g")), same); }),
              "Dead end Error. Could not find Child in MultiChildElementModel.children. "
              "Searched for g/zz");
}

TEST(UpdateElements, MovingAChildPastTheGroupsEdgeGrowsTheGroupAndKeepsTheOthersInPlace)
{
    const ElementMap slide = nestedSlide();
    LayoutElementModel dragged = at(slide, "g/a");
    dragged.xPos = -100; // 100 units left of the group's left edge
    // The changed element carries its own address: its uid decides which element in the tree it
    // replaces.
    const ElementMap next = updateElements(slide, dragged);

    const LayoutElementModel &g = next.at(eref("g"));
    // The group's left edge goes from 100 to 0 on the slide while its right edge stays at 200, so
    // the width doubles from 100 to 200.
    EXPECT_EQ(g.xPos, 0.0);
    EXPECT_EQ(g.width, 200.0);
    EXPECT_EQ(g.height, 110.0);
    EXPECT_EQ(at(next, "g/h").xPos, 150.0) << "its relative x grew by 100";
    // The items inside g/h need no change of their own, because the shift of g/h by 100 cancels
    // the move of g by -100.
    for (const char *path : {"g/h", "g/h/x", "g/h/y"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(slideRect(next, path), slideRect(slide, path));
    }
    EXPECT_EQ(slideRect(next, "g/a"), QRectF(0, 100, 50, 50));
    expectConsistent(next);

    // Only the path was copied: the other top-level elements, and the moved subgroup's own
    // children, are the very same.
    EXPECT_EQ(next.keys(), slide.keys());
    for (const char *path : {"t", "c", "r"})
        EXPECT_EQ(next.ptr(eref(path)), slide.ptr(eref(path))) << path;
    // The subgroup got a new relative x and so is a new element, but its map of children is still
    // the old one.
    EXPECT_TRUE(childrenAt(next, "g/h")->sharesStorageWith(*childrenAt(slide, "g/h")));
    // The slide as given is untouched.
    EXPECT_EQ(at(slide, "g/a").xPos, 0.0);
}

TEST(UpdateElements, RefitsEveryGroupOnTheWayUp)
{
    const ElementMap slide = nestedSlide();
    LayoutElementModel x = at(slide, "g/h/x");
    x.xPos = 100; // relative to g/h; on the slide 250
    // Two fits follow. In g/h the leftmost child is now g/h/y at 30 and the right edge is 120, so
    // it moves to 80 inside g and is 90 wide. Then g reaches from 0 to 80 + 90 = 170. Fitting g
    // before g/h would use the old size of g/h.
    const ElementMap next = updateElements(slide, x);

    EXPECT_EQ(slideRect(next, "g/h/x"), QRectF(250, 150, 20, 20));
    EXPECT_EQ(slideRect(next, "g/h/y"), QRectF(180, 190, 20, 20));
    EXPECT_EQ(slideRect(next, "g/h"), QRectF(180, 150, 90, 60));
    EXPECT_EQ(slideRect(next, "g"), QRectF(100, 100, 170, 110));
    // The result holds top-level elements only, so a nested ref has no entry here and must be
    // looked up through its parent.
    EXPECT_EQ(next.ptr(eref("g/a")), nullptr);
    EXPECT_EQ(childrenAt(next, "g")->ptr(eref("g/a")), childrenAt(slide, "g")->ptr(eref("g/a")))
        << "a child that keeps its place keeps its pointer";
    expectConsistent(next);
}

TEST(UpdateElements, AChangedGroupIsFittedToItsOwnChildren)
{
    const ElementMap slide = nestedSlide();
    // g/h handed back with children that no longer start at its corner.
    LayoutElementModel h = at(slide, "g/h");
    // The children now span 10 to 60 across and 10 to 70 down. The group moves by (10, 10), from
    // (150, 150) to (160, 160) on the slide, and they move back by the same amount to start at its
    // corner.
    h.child =
        GroupElementModel{mapOf({box("g/h/x", 10, 10, 20, 20), box("g/h/y", 40, 50, 20, 20)})};
    // The element handed in is fitted itself, not only its ancestors; otherwise the gap of 10
    // would remain inside g/h.
    const ElementMap next = updateElements(slide, h);
    EXPECT_EQ(slideRect(next, "g/h"), QRectF(160, 160, 50, 60));
    EXPECT_EQ(slideRect(next, "g/h/x"), QRectF(160, 160, 20, 20));
    expectConsistent(next);
}

TEST(UpdateElements, TwoChangesBelowOneTopLevelElementLeaveBothPathsFitted)
{
    // g holds the groups g/h and g/k; one child of each moves.
    const ElementMap slide = mapOf(
        {group("g", 0, 0,
               {group("g/h", 0, 0, {box("g/h/x", 0, 0, 10, 10), box("g/h/y", 20, 0, 10, 10)}),
                group("g/k", 100, 0, {box("g/k/x", 0, 0, 10, 10), box("g/k/y", 20, 0, 10, 10)})})});
    LayoutElementModel hx = at(slide, "g/h/x");
    // Moves the left edge of g/h, and with it that of g, to -50. The relative x of g/k then has to
    // grow from 100 to 150.
    hx.xPos = -50;
    LayoutElementModel ky = at(slide, "g/k/y");
    // This position is relative to g/k, so it still holds after the first change has shifted g/k
    // inside g.
    ky.xPos = 200;
    const std::vector<LayoutElementModel> changes{hx, ky};
    // The second change has to build on the result of the first, or the first would be lost. In
    // the end g reaches from -50 to 100 + 210 = 310, which makes it 360 wide.
    const ElementMap next = updateElements(slide, changes);
    EXPECT_EQ(slideRect(next, "g/h"), QRectF(-50, 0, 80, 10));
    EXPECT_EQ(slideRect(next, "g/k"), QRectF(100, 0, 210, 10));
    EXPECT_EQ(slideRect(next, "g"), QRectF(-50, 0, 360, 10));
    expectConsistent(next);
}

TEST(UpdateElements, RefsThatMatchNoElementAreReported)
{
    const ElementMap slide = nestedSlide();
    EXPECT_EQ(errorOf([&] { updateElements(slide, box("zz/q", 0, 0, 1, 1)); }),
              "An element matching 'targetId' was not in the collection. Provided 'targetId' is "
              "zz/q");
    // The type of exception depends on where the search fails: a missing top-level element gives
    // this one, a missing child below an existing group gives ElementPathError.
    EXPECT_THROW(updateElements(slide, box("zz", 0, 0, 1, 1)), AncestorUpdateException);
    EXPECT_THROW(updateElements(slide, box("g/zz", 0, 0, 1, 1)), ElementPathError);
}

TEST(UpdateElementThenAncestors, VisitsTheTargetFirstThenEachAncestorOutwards)
{
    const ElementMap slide = nestedSlide();
    std::vector<std::pair<std::string, bool>> seen;
    // The callback sees the target first and then its parents from the inside out, so a parent is
    // handled when its child already has its new form. The flag is true for the target alone.
    updateElementThenAncestors(slide, eref("g/h/x"), [&](const LayoutElementModel &e, bool target) {
        seen.emplace_back(e.uid.path(), target);
        return e;
    });
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{
                        {"g/h/x", true}, {"g/h", false}, {"g", false}}));

    // The ancestors g and g/h exist here; the missing target itself is what gets reported.
    EXPECT_EQ(errorOf([&] { reconcileAncestorGroups(slide, eref("g/h/zz")); }),
              "An element matching 'targetId' was not in the collection. Provided 'targetId' is "
              "g/h/zz");
}

TEST(UpdateElementThenAncestors, ReportsAncestorsThatAreMissingOrHoldNoChildren)
{
    // The target is found through an intact path, but the tree it is checked against lacks an
    // ancestor: a lookup in another, broken tree.
    const ElementMap slide = nestedSlide();
    const auto keep = [](const LayoutElementModel &e, bool) { return e; };
    // A container is accepted as an ancestor as well, since it holds children just as a group
    // does.
    EXPECT_NO_THROW(updateElementThenAncestors(slide, eref("c/i1"), keep));
    // The two messages are checked on exceptions built directly, without a tree that would cause
    // them.
    EXPECT_EQ(AncestorUpdateException::invalidParentId(eref("g/h")).what(),
              std::string("An element matching a 'parentId' of 'targetId' was not in the "
                          "collection. Provided 'parentId' is g/h"));
    EXPECT_EQ(AncestorUpdateException::invalidElementType("TextElementModel", eref("t")).what(),
              std::string("A parent element is not of type 'MultiChildElementModel', type is "
                          "TextElementModel, 'parentId' is t"));
}

TEST(FitGroupToChildren, KeepsTheChildrenOnTheSlideAndSharesWhatDoesNotMove)
{
    const ElementMap slide = nestedSlide();
    const LayoutElementModel &g = slide.at(eref("g"));
    const ElementMap &children = *childrenOf(g.child);
    // These children already start at the corner and fill the group, so the fit has nothing to
    // shift.
    const LayoutElementModel same = fitGroupToChildren(g, children);
    EXPECT_EQ(same, g);
    EXPECT_TRUE(same.child.sharesContentWith(g.child)) << "nothing moved: the content is shared";

    // Children off the corner: the group moves to them, they keep their slide places.
    const ElementMap offset = mapOf({box("g/a", 10, 20, 50, 50), box("g/b", 60, 30, 10, 10)});
    // The children reach from (10, 20) to (70, 70). The group at (100, 100) moves to (110, 120)
    // and becomes 60 by 50, and its children are shifted by (-10, -20): g/b goes from (60, 30) to
    // (50, 10).
    const LayoutElementModel fitted = fitGroupToChildren(g, offset);
    EXPECT_EQ(QRectF(fitted.xPos, fitted.yPos, fitted.width, fitted.height),
              QRectF(110, 120, 60, 50));
    const ElementMap &moved = *childrenOf(fitted.child);
    EXPECT_EQ(moved.at(eref("g/a")).xPos, 0.0);
    EXPECT_EQ(moved.at(eref("g/b")).xPos, 50.0);
    EXPECT_EQ(moved.at(eref("g/b")).yPos, 10.0);
    EXPECT_EQ(fitted.rotation, g.rotation);

    // With no children there are no bounds, and the position falls back to zero along with the
    // size.
    const LayoutElementModel empty = fitGroupToChildren(g, ElementMap{});
    EXPECT_EQ(QRectF(empty.xPos, empty.yPos, empty.width, empty.height), QRectF(0, 0, 0, 0));
}

TEST(GetEncompassingRect, IsZeroForNothingAndTheUnionOfTheUnrotatedBoxes)
{
    EXPECT_EQ(getEncompassingRect(ElementMap{}), ElementRect{});
    const std::vector<LayoutElementModel> one{box("a", 10, 20, 30, 40)};
    // The four numbers are edges and not a size: 10 + 30 = 40 is the right edge and 20 + 40 = 60
    // the bottom.
    EXPECT_EQ(getEncompassingRect(one), (ElementRect{10, 20, 40, 60}));
    const std::vector<LayoutElementModel> several{box("a", 10, 20, 30, 40),
                                                  box("b", -5, 50, 10, 100, {}, 1.2)};
    // The second box is turned by 1.2 but counts as if upright: it adds the left edge -5 and the
    // bottom edge 50 + 100 = 150.
    EXPECT_EQ(getEncompassingRect(several), (ElementRect{-5, 20, 40, 150}));
}

TEST(RemoveElements, TidiesTheGroupsLeftBehind)
{
    struct Row
    {
        const char *name;
        std::vector<ElementRef> removed;
        // Compared in order, so a group replaced by its last child must also keep its place in the
        // stack.
        std::vector<std::string> topLevel;
        // Slide rectangles expected afterwards.
        std::vector<std::pair<std::string, QRectF>> rects;
        // Covers removed elements as well as old paths that lead nowhere once a group has
        // collapsed.
        std::vector<std::string> gone;
        // Top-level elements that keep their pointer.
        std::vector<std::string> shared;
    };
    // A group left with one child is replaced by it under the group's ref, and deeper refs are
    // renamed to match: without g/a, g/h becomes g and g/h/x becomes g/x. A group left with none
    // disappears, which can leave its parent with a single child. Groups are treated from the
    // deepest up: removing g/a and g/h/x first turns g/h/y into g/h and then into g, at (180,
    // 190). Were g collapsed first, an element g/y would appear, so that path is listed as gone.
    const std::vector<Row> rows{
        {"a top-level element",
         refs({"t"}),
         {"g", "c", "r"},
         {{"g/h/x", QRectF(150, 150, 20, 20)}},
         {"t"},
         {"g", "c", "r"}},
        {"one of two children: the other takes the group's ref and place",
         refs({"g/a"}),
         {"t", "g", "c", "r"},
         {{"g", QRectF(150, 150, 50, 60)},
          {"g/x", QRectF(150, 150, 20, 20)},
          {"g/y", QRectF(180, 190, 20, 20)}},
         {"g/a", "g/h", "g/h/x"},
         {"t", "c", "r"}},
        {"both children: the group goes",
         refs({"g/a", "g/h"}),
         {"t", "c", "r"},
         {},
         {"g"},
         {"t", "c", "r"}},
        {"an item of a container: its geometry stays",
         refs({"c/i1"}),
         {"t", "g", "c", "r"},
         {{"c", QRectF(500, 0, 400, 300)}},
         {"c/i1"},
         {"t", "g", "r"}},
        {"a child two levels down: its group collapses, the groups above are refitted",
         refs({"g/h/y"}),
         {"t", "g", "c", "r"},
         {{"g/h", QRectF(150, 150, 20, 20)}, {"g", QRectF(100, 100, 70, 70)}},
         {"g/h/y", "g/h/x"},
         {"t", "c", "r"}},
        {"every child of a nested group: it goes, and its parent collapses in turn",
         refs({"g/h/x", "g/h/y"}),
         {"t", "g", "c", "r"},
         {{"g", QRectF(100, 100, 50, 50)}},
         {"g/h", "g/a"},
         {"t", "c", "r"}},
        {"children at two depths: the deeper group collapses first",
         refs({"g/a", "g/h/x"}),
         {"t", "g", "c", "r"},
         {{"g", QRectF(180, 190, 20, 20)}},
         {"g/h", "g/a", "g/y"},
         {"t", "c", "r"}},
        {"refs that name nothing",
         refs({"zz", "g/zz", "t/zz", ""}),
         {"t", "g", "c", "r"},
         {{"g", QRectF(100, 100, 100, 110)}},
         {},
         {"t", "c", "r"}},
    };
    // One slide serves all rows, which works because a removal leaves its input unchanged.
    const ElementMap slide = nestedSlide();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const ElementMap next = removeElements(slide, row.removed);
        EXPECT_EQ(pathsOf(next), row.topLevel);
        for (const auto &[path, rect] : row.rects)
            EXPECT_EQ(slideRect(next, path), rect) << path;
        for (const std::string &path : row.gone)
            EXPECT_EQ(retrieveLayoutElement(next, eref(path)), nullptr) << path;
        // Neighbours of the affected group are passed on as the same objects, not rebuilt.
        for (const std::string &path : row.shared)
            EXPECT_EQ(next.ptr(eref(path)), slide.ptr(eref(path))) << path;
        // After a collapse this also checks the renaming: keys have to match the uids, and a
        // child's parent has to be the group that now holds it.
        expectConsistent(next);
    }
    const ElementMap next = removeElements(slide, refs({"c/i1"}));
    // A container with one item left does not collapse the way a group would; the item keeps its
    // ref and its pointer.
    EXPECT_EQ(childrenAt(next, "c")->keys(), refs({"c/i2"}));
    EXPECT_EQ(childrenAt(next, "c")->ptr(eref("c/i2")), childrenAt(slide, "c")->ptr(eref("c/i2")));
}

TEST(RemoveElements, TheLastChildOfAGroupTakesItsStackingPlace)
{
    // g at (100, 100) whose remaining child g/k lies at (10, 20) inside it.
    const ElementMap slide =
        mapOf({box("back", 0, 0, 10, 10),
               group("g", 100, 100, {box("g/d", 0, 0, 5, 5), box("g/k", 10, 20, 30, 30)}),
               box("front", 0, 0, 10, 10)});
    // The remaining child lay at (10, 20) inside g. As it takes over the group's ref it is no
    // longer relative to it, so the group's position is added, which gives (110, 120).
    const ElementMap next = removeElements(slide, refs({"g/d"}));
    EXPECT_EQ(pathsOf(next), (std::vector<std::string>{"back", "g", "front"}));
    const LayoutElementModel &g = next.at(eref("g"));
    EXPECT_EQ(g.uid, eref("g"));
    // Only the ref is the group's; the content comes from the remaining child.
    EXPECT_TRUE(g.child.is<ShapeElementModel>());
    EXPECT_EQ(g.xPos, 110.0);
    EXPECT_EQ(g.yPos, 120.0);
}

TEST(UpdateElementDimensions, TakesTheCanvasGeometryAndRefitsTheGroupsAbove)
{
    const ElementMap slide = nestedSlide();
    LayoutBlockMap blocks;
    // A rotation and a move of the rotated shape, and a drag of a deep child.
    blocks.insert(eref("r"), LayoutBlock{eref("r"), nullptr, 710, 520, 120, 90, 1.0});
    // A block's position is relative to the parent group, as in the element. At -60 the child
    // pulls g/h from 50 to -10 inside g, and g from 100 to 90 on the slide. The right edge of g
    // stays at 200, which makes it 110 wide.
    blocks.insert(eref("g/h/x"), LayoutBlock{eref("g/h/x"), nullptr, -60, 0, 20, 20, 0.25});
    // A block whose ref is not on the slide is skipped, whereas updateElements reports such a ref
    // with an exception.
    blocks.insert(eref("zz"), LayoutBlock{eref("zz"), nullptr, 0, 0, 1, 1, 0});
    const ElementMap next = updateElementDimensions(slide, blocks);

    const LayoutElementModel &r = next.at(eref("r"));
    EXPECT_EQ(QRectF(r.xPos, r.yPos, r.width, r.height), QRectF(710, 520, 120, 90));
    EXPECT_EQ(r.rotation, 1.0);
    // A block without a view changes the geometry only, so the shape's content stays shared.
    EXPECT_TRUE(r.child.sharesContentWith(slide.at(eref("r")).child));
    EXPECT_EQ(at(next, "g/h/x").rotation, 0.25);
    EXPECT_EQ(slideRect(next, "g/h/x"), QRectF(90, 150, 20, 20));
    EXPECT_EQ(slideRect(next, "g"), QRectF(90, 100, 110, 110));
    EXPECT_EQ(next.ptr(eref("t")), slide.ptr(eref("t")));
    EXPECT_EQ(next.ptr(eref("c")), slide.ptr(eref("c")));
    expectConsistent(next);

    // Blocks that change nothing leave the tree as it was.
    LayoutBlockMap unchanged;
    // The same box that t already has, so the update recognises that there is nothing to do and
    // returns the tree with its storage shared.
    unchanged.insert(eref("t"), LayoutBlock{eref("t"), nullptr, 0, 0, 100, 50, 0});
    EXPECT_TRUE(updateElementDimensions(slide, unchanged).sharesStorageWith(slide));
}

TEST(UpdateElementDimensions, AResizedGroupTakesItsChildBlocks)
{
    const ElementMap slide = nestedSlide();
    // The canvas scaled g to twice its width: its item carries the scaled child blocks.
    MultiChildCanvasItem item;
    // These blocks are relative to g and already scaled by 2 across: g/a is 100 wide instead of
    // 50, and g/h has moved from 50 to 100 and grown from 50 to 100.
    item.blocks = {LayoutBlock{eref("g/a"), nullptr, 0, 0, 100, 50, 0},
                   LayoutBlock{eref("g/h"), nullptr, 100, 50, 100, 60, 0}};
    auto view = std::make_shared<const ElementView>(item);
    LayoutBlockMap blocks;
    // The view carries the child blocks, so this one entry updates g together with its direct
    // children.
    blocks.insert(eref("g"), LayoutBlock{eref("g"), view, 100, 100, 200, 110, 0});
    const ElementMap next = updateElementDimensions(slide, blocks);

    EXPECT_EQ(slideRect(next, "g"), QRectF(100, 100, 200, 110));
    EXPECT_EQ(slideRect(next, "g/a"), QRectF(100, 100, 100, 50));
    EXPECT_EQ(slideRect(next, "g/h"), QRectF(200, 150, 100, 60));
    EXPECT_EQ(childrenAt(next, "g")->keys(), refs({"g/a", "g/h"}));
    // The canvas scales one level; the subgroup's own children scale with it.
    EXPECT_EQ(slideRect(next, "g/h/x"), QRectF(200, 150, 40, 20));
    // Inside g/h the factor is 100 / 50 = 2, taken from the subgroup's new and old width. The
    // child goes from x 30 to 60 and from 20 to 40 wide, so it starts at 100 + 100 + 60 = 260 on
    // the slide; without this step it would no longer fill g/h.
    EXPECT_EQ(slideRect(next, "g/h/y"), QRectF(260, 190, 40, 20));
    expectConsistent(next);
}
