/*
 * Restacks a slide's elements and snaps elements to fixed spots of an area, comparing the results
 * with tables of expected values. The order of the map is the stacking order, with the last entry
 * in front, so restacking is checked as a list of paths. Every row starts from the same input,
 * which the calls leave unchanged, so rows can be added or moved freely.
 */
#include "app/utils/element_arrangement.h"

#include "element_ops_test_support.h"

#include <gtest/gtest.h>

using namespace tavrel;
using namespace tavrel::ops_testing;

namespace {

// All four boxes share one rectangle, so position cannot explain a result; the map order alone
// does.
ElementMap abcd()
{
    return mapOf({box("A", 0, 0, 10, 10), box("B", 0, 0, 10, 10), box("C", 0, 0, 10, 10),
                  box("D", 0, 0, 10, 10)});
}

} // namespace

TEST(ArrangeElements, ReordersTheLevelAndKeepsEveryElement)
{
    using enum ElementArrangeAction;
    struct Row
    {
        ElementArrangeAction arrangement;
        std::vector<ElementRef> refs;
        std::vector<std::string> expected;
    };
    // A single step swaps a whole run of selected neighbours with the one unselected element next
    // to it. With A, B and D brought forward, the run A, B passes C, while D is already in front
    // and stays, giving C, A, B, D. bringToFront keeps the order of the refs instead: D, B ends as
    // D, B.
    const std::vector<Row> rows{
        {bringToFront, refs({"B", "D"}), {"A", "C", "B", "D"}},
        {bringToFront, refs({"D", "B"}), {"A", "C", "D", "B"}},
        {sendToBack, refs({"B", "D"}), {"B", "D", "A", "C"}},
        {bringForward, refs({"A"}), {"B", "A", "C", "D"}},
        {sendBackward, refs({"A"}), {"A", "B", "C", "D"}},
        {bringForward, refs({"D"}), {"A", "B", "C", "D"}},
        {sendBackward, refs({"D"}), {"A", "B", "D", "C"}},
        {bringForward, refs({"A", "C"}), {"B", "A", "D", "C"}},
        {sendBackward, refs({"B", "D"}), {"B", "A", "D", "C"}},
        // Adjacent selected elements move together, whatever order they were selected in.
        {bringForward, refs({"A", "B"}), {"C", "A", "B", "D"}},
        {bringForward, refs({"B", "A"}), {"C", "A", "B", "D"}},
        {sendBackward, refs({"C", "D"}), {"A", "C", "D", "B"}},
        {sendBackward, refs({"D", "C"}), {"A", "C", "D", "B"}},
        {bringForward, refs({"A", "B", "D"}), {"C", "A", "B", "D"}},
        // A run already at the front (or back) stays there.
        {bringForward, refs({"C", "D"}), {"A", "B", "C", "D"}},
        {sendBackward, refs({"A", "B"}), {"A", "B", "C", "D"}},
        // Refs that name no entry are ignored.
        {bringToFront, refs({"zz", "A"}), {"B", "C", "D", "A"}},
        {sendToBack, refs({"zz"}), {"A", "B", "C", "D"}},
        {bringForward, refs({"zz", "B"}), {"A", "C", "B", "D"}},
    };
    const ElementMap elements = abcd();
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << toString(row.arrangement) << " " << ::testing::PrintToString(row.refs));
        const ElementMap next = arrangeElements(elements, row.arrangement, row.refs);
        EXPECT_EQ(pathsOf(next), row.expected);
        // This compares pointers, so an equal copy of an element would fail.
        for (const auto &entry : elements)
            EXPECT_EQ(next.ptr(entry.key), entry.value) << "the elements themselves are shared";
    }
}

TEST(HardMoveElement, PlacesAgainstTheEdgesQuartersAndCentreOfTheArea)
{
    using enum ElementHardMoveAction;
    const LayoutElementModel e = box("e", 33, 44, 400, 200, ShapeElementModel{}, 0.3);
    const QSizeF slide(1920, 1080);
    struct Row
    {
        ElementHardMoveAction move;
        double x;
        double y;
    };
    // The full moves touch an edge: 1920 - 400 = 1520. The half moves centre the element on a
    // quarter line: 480 - 200 = 280 and 1440 - 200 = 1240 across, 270 - 100 = 170 and 810 - 100 =
    // 710 down. A move along one axis leaves the other coordinate at 33 or 44, and the rotation
    // does not enter the sums.
    for (const Row &row : std::vector<Row>{{fullLeft, 0, 44},
                                           {fullRight, 1520, 44},
                                           {fullTop, 33, 0},
                                           {fullBottom, 33, 880},
                                           {halfLeft, 280, 44},
                                           {halfRight, 1240, 44},
                                           {halfTop, 33, 170},
                                           {halfBottom, 33, 710},
                                           {center, 760, 440}}) {
        SCOPED_TRACE(toString(row.move));
        const LayoutElementModel placed = hardMoveElement(e, row.move, slide);
        EXPECT_EQ(placed.xPos, row.x);
        EXPECT_EQ(placed.yPos, row.y);
        EXPECT_EQ(placed.width, 400.0);
        EXPECT_EQ(placed.rotation, 0.3);
    }
    // Each element is placed by its own width, not as one block: 600 - 100 = 500 and 600 - 50 =
    // 550.
    const std::vector<LayoutElementModel> two{box("a", 0, 0, 100, 10), box("b", 5, 5, 50, 10)};
    const ElementMap placed = hardMoveElements(two, fullRight, QSizeF(600, 300));
    EXPECT_EQ(pathsOf(placed), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(placed.at(eref("a")).xPos, 500.0);
    EXPECT_EQ(placed.at(eref("b")).xPos, 550.0);
}
