/*
 * Moves elements between the levels of a slide's tree: into new groups, out of dissolved groups,
 * and into, out of and within containers. A ref is a path, so each change of parent also rekeys
 * everything below the moved element. Positions are relative to the parent group, which is why the
 * tests compare slide rectangles before and after: a regrouped element must not appear to move.
 * Containers are different, as their items keep their stored positions when added. Operations that
 * can find nothing to do return an empty optional and leave the input map as it was, so one slide
 * can serve several checks in a row.
 */
#include "app/utils/element_grouping.h"
#include "app/utils/element_tree.h"

#include "element_ops_test_support.h"

#include <gtest/gtest.h>

using namespace tavrel;
using namespace tavrel::ops_testing;

namespace {

// back, then the group G (G/p and the nested group G/n holding G/n/q), then the element X and a
// container K holding K/i1 and K/i2, then front.
ElementMap groupingSlide()
{
    // Children are placed relative to their group, so G/n/q stands on the slide at 100 + 60 = 160
    // and 100 + 10 = 110. X is rotated to show whether a move keeps the angle.
    return mapOf({
        box("back", 0, 0, 10, 10),
        group("G", 100, 100,
              {box("G/p", 0, 0, 50, 50), group("G/n", 60, 10, {box("G/n/q", 0, 0, 30, 30)})}),
        box("X", 400, 300, 100, 100, ShapeElementModel{}, 0.7),
        container("K", 600, 0, 500, 300,
                  {box("K/i1", 0, 0, 300, 100), group("K/i2", 0, 0, {box("K/i2/z", 0, 0, 10, 10)})},
                  Axis::vertical),
        box("front", 0, 0, 10, 10),
    });
}

// Returns a reference into the tree, so the tree must outlive its use.
const ElementMap &itemsOf(const ElementMap &tree, std::string_view container)
{
    return *childrenOf(at(tree, container).child);
}

} // namespace

TEST(CombineIntoGroupElement, MakesAGroupAtTheMembersRectangle)
{
    const std::vector<LayoutElementModel> members{box("first", 100, 100, 200, 50),
                                                  box("second", 400, 300, 100, 100)};
    const LayoutElementModel g = combineIntoGroupElement(eref("grp"), members);
    EXPECT_EQ(g.uid, eref("grp"));
    // The group covers the union of its members: x from 100 to 500 and y from 100 to 400, hence
    // 400 by 300. Subtracting its corner gives the second child 400 - 100 = 300 and 300 - 100 =
    // 200.
    EXPECT_EQ(QRectF(g.xPos, g.yPos, g.width, g.height), QRectF(100, 100, 400, 300));
    EXPECT_EQ(g.rotation, 0.0);
    EXPECT_EQ(g.leftPadding + g.topPadding + g.rightPadding + g.bottomPadding, 0);
    const ElementMap &children = *childrenOf(g.child);
    EXPECT_EQ(pathsOf(children), (std::vector<std::string>{"grp/first", "grp/second"}));
    EXPECT_EQ(children.at(eref("grp/first")).xPos, 0.0);
    EXPECT_EQ(children.at(eref("grp/second")).xPos, 300.0);
    EXPECT_EQ(children.at(eref("grp/second")).yPos, 200.0);
}

TEST(CombineIntoGroupElement, DissolvesOneLevelOfNesting)
{
    const ElementMap slide = groupingSlide();
    // G is a group itself, so its children p and n join the new group directly and G disappears.
    // They take the place G had in the list, ahead of X.
    const std::vector<LayoutElementModel> members{slide.at(eref("G")), slide.at(eref("X"))};
    const LayoutElementModel g = combineIntoGroupElement(eref("new"), members);
    const ElementMap tree = mapOf({g});
    EXPECT_EQ(pathsOf(*childrenOf(g.child)), (std::vector<std::string>{"new/p", "new/n", "new/X"}));
    EXPECT_EQ(slideRect(tree, "new/p"), slideRect(slide, "G/p"));
    EXPECT_EQ(slideRect(tree, "new/n/q"), slideRect(slide, "G/n/q")) << "a nested group stays";
    EXPECT_TRUE(at(tree, "new/n").child.is<GroupElementModel>());
    EXPECT_EQ(at(tree, "new/X").rotation, 0.7);
    expectConsistent(tree);
}

TEST(SeparateGroupElement, ReleasesTheChildrenIntoTheParent)
{
    const ElementMap slide = groupingSlide();
    const std::vector<LayoutElementModel> released = separateGroupElement(slide.at(eref("G")));
    ASSERT_EQ(released.size(), 2u);
    // G stands at the top level, so its children lose the prefix and become p and n. Their
    // positions gain the corner of G: 0 + 100 for p.
    EXPECT_EQ(released[0].uid, eref("p"));
    EXPECT_EQ(QRectF(released[0].xPos, released[0].yPos, 50, 50), QRectF(100, 100, 50, 50));
    EXPECT_EQ(released[1].uid, eref("n"));
    EXPECT_EQ(pathsOf(*childrenOf(released[1].child)), (std::vector<std::string>{"n/q"}));

    // Inside a group, the children stay under the group's parent.
    const LayoutElementModel &nested = at(slide, "G/n");
    // The key loses just the step of the dissolved group: G/n/q becomes G/q, not q.
    EXPECT_EQ(separateGroupElement(nested).front().uid, eref("G/q"));
    // An element that is no group comes back alone and unchanged, so callers need not check the
    // kind first.
    const std::vector<LayoutElementModel> alone = separateGroupElement(slide.at(eref("X")));
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone.front(), slide.at(eref("X")));
}

TEST(ReparentElement, RekeysTheElementAndEverythingBelowIt)
{
    const ElementMap slide = groupingSlide();
    const LayoutElementModel moved = reparentElement(slide.at(eref("G")), eref("K"));
    EXPECT_EQ(moved.uid, eref("K/G"));
    const ElementMap tree = mapOf({box("K", 0, 0, 1, 1, GroupElementModel{mapOf({moved})})});
    EXPECT_EQ(at(tree, "K/G/n/q").width, 30.0);
    // An empty ref as the parent means the top level, and only the last step of the old path is
    // kept.
    EXPECT_EQ(reparentElement(at(slide, "G/n/q"), ElementRef()).uid, eref("q"));
}

TEST(OrderElementIdsByZIndex, GivesTheRefsInStackingOrderWithoutStrangers)
{
    const ElementMap slide = groupingSlide();
    // G/p exists, but not on the level of the map passed in, so it is dropped just like the
    // unknown zz. The order of the refs has no influence.
    EXPECT_EQ(orderElementIdsByZIndex(slide, refs({"front", "zz", "X", "G/p", "back"})),
              refs({"back", "X", "front"}));
}

TEST(GroupElements, GroupsTheScopesSelectedElementsInFrontOfTheRest)
{
    const ElementMap slide = groupingSlide();
    // An empty parent ref selects the top level as the scope. The refs come in reverse stacking
    // order on purpose, to show that the map order decides inside the group.
    const auto next = groupElements(slide, eref("new"), refs({"X", "back"}), ElementRef());
    ASSERT_TRUE(next);
    EXPECT_EQ(pathsOf(*next), (std::vector<std::string>{"G", "K", "front", "new"}));
    EXPECT_EQ(pathsOf(*childrenOf(next->at(eref("new")).child)),
              (std::vector<std::string>{"new/back", "new/X"}))
        << "in their former stacking order";
    EXPECT_EQ(slideRect(*next, "new/X"), slideRect(slide, "X"));
    // The union of back, at 0, 0 with size 10, and X, which ends at 400 + 100 = 500 and 300 + 100
    // = 400.
    EXPECT_EQ(slideRect(*next, "new"), QRectF(0, 0, 500, 400));
    for (const char *path : {"G", "K", "front"})
        EXPECT_EQ(next->ptr(eref(path)), slide.ptr(eref(path))) << path;
    expectConsistent(*next);
}

TEST(GroupElements, InsideAnOpenGroupTheNewGroupIsItsChildAndItIsRefitted)
{
    // The open group G with three children, two of them grouped.
    const ElementMap slide = mapOf({group(
        "G", 100, 100,
        {box("G/a", 0, 0, 50, 50), box("G/b", 100, 20, 50, 50), box("G/c", 200, 200, 20, 20)})});
    // The new group's ref must already carry the path of the open group, as it is used as the key
    // among that group's children.
    const auto next = groupElements(slide, eref("G/new"), refs({"G/b", "G/c"}), eref("G"));
    ASSERT_TRUE(next);
    EXPECT_EQ(pathsOf(*childrenOf(next->at(eref("G")).child)),
              (std::vector<std::string>{"G/a", "G/new"}));
    // On the slide G/b starts at 200, 120 and G/c ends at 320, 320, so the new group is 120 by
    // 200. G still reaches from 100 to 320 on both axes, hence 220 by 220.
    EXPECT_EQ(slideRect(*next, "G/new"), QRectF(200, 120, 120, 200));
    EXPECT_EQ(slideRect(*next, "G/new/c"), slideRect(slide, "G/c"));
    EXPECT_EQ(slideRect(*next, "G"), QRectF(100, 100, 220, 220));
    expectConsistent(*next);
}

TEST(GroupElements, MakesNoGroupForRefsOutsideTheScope)
{
    const ElementMap slide = groupingSlide();
    struct Row
    {
        const char *name;
        ElementRef groupId;
        std::vector<ElementRef> refs;
        ElementRef parentId;
    };
    // The last two rows have usable refs and fail because of the group ref alone: the first would
    // overwrite an existing element, the second lies under G while the scope is the top level.
    for (const Row &row : std::vector<Row>{
             {"only refs of another level", eref("new"), refs({"G/p", "G/n"}), ElementRef()},
             {"refs that name nothing", eref("new"), refs({"zz", "yy"}), ElementRef()},
             {"top-level refs while a group is open", eref("G/new"), refs({"X", "front"}),
              eref("G")},
             {"no refs", eref("new"), {}, ElementRef()},
             {"a group ref that exists already", eref("front"), refs({"X", "back"}), ElementRef()},
             {"a group ref outside the scope", eref("G/new"), refs({"X", "back"}), ElementRef()},
         }) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(groupElements(slide, row.groupId, row.refs, row.parentId));
    }
    EXPECT_FALSE(groupElements(ElementMap{}, eref("new"), refs({"X"}), ElementRef()));

    // Refs of the scope are grouped; the strangers beside them are left out.
    const auto next = groupElements(slide, eref("new"), refs({"X", "G/p", "zz"}), ElementRef());
    ASSERT_TRUE(next);
    // One remaining ref is enough to make a group; there is no minimum of two.
    EXPECT_EQ(pathsOf(*childrenOf(next->at(eref("new")).child)),
              (std::vector<std::string>{"new/X"}));
    EXPECT_TRUE(retrieveLayoutElement(*next, eref("G/p")));
}

TEST(UngroupElements, ReplacesTheSelectedGroupsByTheirChildrenInFront)
{
    const ElementMap slide = groupingSlide();
    const auto result = ungroupElements(slide, refs({"X", "G"}), ElementRef());
    ASSERT_TRUE(result);
    // The children of G go to the very front, not to the place G had. X was selected too, but as
    // it is no group it keeps its place and its shared element.
    EXPECT_EQ(pathsOf(result->elements),
              (std::vector<std::string>{"back", "X", "K", "front", "p", "n"}));
    // The new selection holds only the released children; X drops out of it although it was
    // selected.
    EXPECT_EQ(result->newSelection, refs({"p", "n"}));
    EXPECT_EQ(slideRect(result->elements, "n/q"), slideRect(slide, "G/n/q"));
    EXPECT_EQ(result->elements.ptr(eref("X")), slide.ptr(eref("X")));
    expectConsistent(result->elements);

    // Within the open group G, its nested group is dissolved and G refitted.
    const auto inside = ungroupElements(slide, refs({"G/n"}), eref("G"));
    ASSERT_TRUE(inside);
    EXPECT_EQ(pathsOf(*childrenOf(inside->elements.at(eref("G")).child)),
              (std::vector<std::string>{"G/p", "G/q"}));
    EXPECT_EQ(slideRect(inside->elements, "G/q"), slideRect(slide, "G/n/q"));
    expectConsistent(inside->elements);

    EXPECT_FALSE(ungroupElements(slide, refs({"X", "front"}), ElementRef())) << "no group";
    EXPECT_FALSE(ungroupElements(slide, refs({"G/n"}), ElementRef())) << "not of the scope";
    EXPECT_FALSE(ungroupElements(slide, {}, ElementRef()));
}

TEST(MoveIntoContainer, AppendsTheTopLevelElementsToTheContainer)
{
    const ElementMap slide = groupingSlide();
    // The container's own ref and the unknown one are skipped without failing the call. The items
    // are appended in the order of the refs: K/X comes before K/G, although G lies behind X on the
    // slide.
    const auto next = moveIntoContainer(slide, eref("K"), refs({"X", "K", "zz", "G"}));
    ASSERT_TRUE(next);
    EXPECT_EQ(pathsOf(*next), (std::vector<std::string>{"back", "K", "front"}));
    EXPECT_EQ(pathsOf(*childrenOf(next->at(eref("K")).child)),
              (std::vector<std::string>{"K/i1", "K/i2", "K/X", "K/G"}));
    const ElementMap::ValuePtr x = retrieveLayoutElement(*next, eref("K/X"));
    ASSERT_TRUE(x);
    EXPECT_EQ(x->xPos, 400.0) << "the container lays its items out; positions stay";
    EXPECT_TRUE(retrieveLayoutElement(*next, eref("K/G/n/q")));
    // Unlike an open group, the container is not refitted to its new items.
    EXPECT_EQ(next->at(eref("K")).width, 500.0);

    EXPECT_FALSE(moveIntoContainer(slide, eref("X"), refs({"back"}))) << "not a container";
    EXPECT_FALSE(moveIntoContainer(slide, eref("zz"), refs({"back"})));
    EXPECT_FALSE(moveIntoContainer(slide, eref("K"), refs({"K", "zz"}))) << "nothing to move";
    EXPECT_FALSE(moveIntoContainer(slide, ElementRef(), refs({"back"})));
}

TEST(MoveElementsToContainer, InstallsTheContainerAndRemovesTheMovedEntries)
{
    const ElementMap slide = groupingSlide();
    LayoutElementModel k = slide.at(eref("K"));
    // The odd width marks the container passed in, so the check below can tell it from the slide's
    // own entry, which is 500 wide.
    k.width = 999;
    // K is among the refs to remove but stays, since the removal must not take out the container
    // being installed. It also keeps its old place in the stacking order.
    const ElementMap next = moveElementsToContainer(slide, k, refs({"X", "K", "back"}));
    EXPECT_EQ(pathsOf(next), (std::vector<std::string>{"G", "K", "front"}));
    EXPECT_EQ(next.at(eref("K")).width, 999.0);

    const LayoutElementModel fresh = container("N", 10, 270, 1900, 800, {});
    // A container that is not on the slide yet is added in front. Its own ref in the list does not
    // remove it.
    EXPECT_EQ(pathsOf(moveElementsToContainer(slide, fresh, refs({"N", "front"}))),
              (std::vector<std::string>{"back", "G", "X", "K", "N"}));
}

TEST(EvictItemsFromContainer, TakesItemsToTheTopLevelAtASpotSetByTheirSize)
{
    // The third item is not evicted, so the container has something left to compare afterwards.
    const auto twoItems = [](Axis axis) {
        return mapOf({box("a", 0, 0, 10, 10),
                      container("K", 600, 0, 500, 300,
                                {box("K/i1", 0, 0, 300, 100), box("K/i2", 70, 80, 300, 100),
                                 box("K/i3", 0, 0, 10, 10)},
                                axis)});
    };
    // Both items are 300 by 100 and land on the same spot, although they stood at 0, 0 and 70, 80:
    // their former positions do not count, and neither does the container's corner at 600, 0.
    for (const auto &[axis, spot] : std::vector<std::pair<Axis, QPointF>>{
             {Axis::vertical, QPointF(50, 150)}, {Axis::horizontal, QPointF(300, 50)}}) {
        SCOPED_TRACE(toString(axis));
        const ElementMap slide = twoItems(axis);
        // The refs name i2 first, yet i1 comes first in the result: evicted items keep the
        // container's order and are added in front of the top level.
        const auto next = evictItemsFromContainer(slide, eref("K"), refs({"K/i2", "K/i1"}));
        ASSERT_TRUE(next);
        EXPECT_EQ(pathsOf(*next), (std::vector<std::string>{"a", "K", "i1", "i2"}));
        for (const char *item : {"i1", "i2"}) {
            const LayoutElementModel &e = next->at(eref(item));
            EXPECT_EQ(QPointF(e.xPos, e.yPos), spot) << item;
            EXPECT_EQ(e.width, 300.0);
        }
        EXPECT_EQ(pathsOf(*childrenOf(next->at(eref("K")).child)),
                  (std::vector<std::string>{"K/i3"}));
        EXPECT_EQ(next->at(eref("K")).xPos, 600.0);
        EXPECT_EQ(next->ptr(eref("a")), slide.ptr(eref("a")));
    }

    const ElementMap slide = groupingSlide();
    const auto evicted = evictItemsFromContainer(slide, eref("K"), refs({"K/i2"}));
    ASSERT_TRUE(evicted);
    EXPECT_TRUE(retrieveLayoutElement(*evicted, eref("i2/z"))) << "a group's children re-keyed";

    // Only top-level containers are looked up.
    const ElementMap inGroup =
        mapOf({group("G", 0, 0, {container("G/K", 0, 0, 100, 100, {box("G/K/i", 0, 0, 5, 5)})})});
    EXPECT_FALSE(evictItemsFromContainer(inGroup, eref("G/K"), refs({"G/K/i"})));
    EXPECT_FALSE(evictItemsFromContainer(slide, eref("G"), refs({"G/p"}))) << "not a container";
    EXPECT_FALSE(evictItemsFromContainer(slide, eref("K"), refs({"X"}))) << "not an item";
    EXPECT_FALSE(evictItemsFromContainer(slide, eref("K"), {}));
}

TEST(MapEvictedChildren, RefusesAnAxisOutsideTheEnumeration)
{
    const std::vector<LayoutElementModel> items{box("K/i", 0, 0, 1, 1)};
    try {
        // The try block is used instead of EXPECT_THROW so that the message can be compared too.
        // FAIL covers the case where nothing is thrown.
        mapEvictedChildren(items, static_cast<Axis>(7));
        FAIL() << "no error";
    } catch (const UnknownAxisError &error) {
        EXPECT_EQ(std::string(error.what()),
                  "Unknown Axis when placing evicted children. Provided Axis is Axis.7");
    }
}

TEST(ReorderContainerItems, MovesOneItemByTheReorderableListRule)
{
    const ElementMap slide =
        mapOf({group("G", 10, 10,
                     {container("G/K", 0, 0, 500, 300,
                                {box("G/K/a", 0, 0, 10, 10), box("G/K/b", 0, 0, 10, 10),
                                 box("G/K/c", 0, 0, 10, 10), box("G/K/d", 0, 0, 10, 10)}),
                      box("G/x", 600, 0, 10, 10)})});
    struct Row
    {
        std::int64_t from;
        std::int64_t to;
        std::vector<std::string> expected;
    };
    // The target index counts the gaps of the list before the item is taken out. Moving a from 0
    // to 2 puts it before c, so it ends at index 1. Index 4, the number of items, therefore means
    // the end, while moves towards the front, such as 2 to 1, land exactly on the index given.
    for (const Row &row : std::vector<Row>{{0, 2, {"G/K/b", "G/K/a", "G/K/c", "G/K/d"}},
                                           {0, 4, {"G/K/b", "G/K/c", "G/K/d", "G/K/a"}},
                                           {3, 0, {"G/K/d", "G/K/a", "G/K/b", "G/K/c"}},
                                           {2, 1, {"G/K/a", "G/K/c", "G/K/b", "G/K/d"}}}) {
        SCOPED_TRACE(::testing::Message() << row.from << " to " << row.to);
        const auto next = reorderContainerItems(slide, eref("G/K"), row.from, row.to);
        ASSERT_TRUE(next);
        EXPECT_EQ(pathsOf(itemsOf(*next, "G/K")), row.expected);
        // The container lies inside a group, so the change has to be carried up the tree without
        // altering the group's rectangle.
        EXPECT_EQ(slideRect(*next, "G"), slideRect(slide, "G"));
    }
    // Moving 1 to 1 or 1 to 2 names the gap on either side of the item itself, so nothing would
    // change. The other rows are out of range: the source may run from 0 to 3, the target from 0
    // to 4.
    for (const Row &row :
         std::vector<Row>{{1, 1, {}}, {1, 2, {}}, {-1, 2, {}}, {0, 5, {}}, {4, 0, {}}}) {
        SCOPED_TRACE(::testing::Message() << row.from << " to " << row.to << " changes nothing");
        EXPECT_FALSE(reorderContainerItems(slide, eref("G/K"), row.from, row.to));
    }
    EXPECT_FALSE(reorderContainerItems(slide, eref("G"), 0, 1)) << "a group is no container";
    EXPECT_FALSE(reorderContainerItems(slide, eref("G/zz"), 0, 1));
}
