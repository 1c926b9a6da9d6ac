/*
 * Checks the snapping, aligning and distributing of layout elements with tables of positions and
 * sizes. The boxes of a row go into the function under test, which returns an ElementMap keyed by
 * uid, and small helpers read the coordinates back in the order of the given boxes. Each
 * distribution row runs once lying and once standing, so that the horizontal and vertical moves
 * are held to the same numbers. The last test feeds a result back in and expects it to stay as it
 * is.
 */
#include "app/utils/element_alignment.h"

#include "element_ops_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavrel;
using namespace tavrel::ops_testing;

namespace {

// An element without an entry in the map keeps its own x. With an empty map this gives the
// untouched positions, which the tests use as expected values. It would also hide a missing entry,
// so they check the size of the map separately.
std::vector<double> xsOf(const ElementMap &moved, const std::vector<LayoutElementModel> &elements)
{
    std::vector<double> xs;
    for (const LayoutElementModel &e : elements)
        xs.push_back(moved.contains(e.uid) ? moved.at(e.uid).xPos : e.xPos);
    return xs;
}

// The same for y.
std::vector<double> ysOf(const ElementMap &moved, const std::vector<LayoutElementModel> &elements)
{
    std::vector<double> ys;
    for (const LayoutElementModel &e : elements)
        ys.push_back(moved.contains(e.uid) ? moved.at(e.uid).yPos : e.yPos);
    return ys;
}

// Builds the whole selection after a move, in the given order, so that it can go into a second
// run.
std::vector<LayoutElementModel> applied(const ElementMap &moved,
                                        const std::vector<LayoutElementModel> &elements)
{
    std::vector<LayoutElementModel> result;
    for (const LayoutElementModel &e : elements)
        result.push_back(moved.contains(e.uid) ? moved.at(e.uid) : e);
    return result;
}

// Boxes a, b, c, ... of the given widths at the given x (height 10, y 0).
std::vector<LayoutElementModel> row(const std::vector<std::pair<double, double>> &xAndWidth)
{
    std::vector<LayoutElementModel> elements;
    // The letter becomes the uid. It has to differ for every box, because the results are looked
    // up by uid.
    char id = 'a';
    for (const auto &[x, w] : xAndWidth)
        elements.push_back(box(std::string(1, id++), x, 0, w, 10));
    return elements;
}

// The same boxes standing in a column: x and width become y and height.
std::vector<LayoutElementModel> column(const std::vector<std::pair<double, double>> &yAndHeight)
{
    std::vector<LayoutElementModel> elements;
    char id = 'a';
    for (const auto &[y, h] : yAndHeight)
        elements.push_back(box(std::string(1, id++), 0, y, 10, h));
    return elements;
}

} // namespace

TEST(SnapToGridSize, RoundsToTheNearestMultipleOfFiveHalvesAwayFromZero)
{
    // 12.5 is two and a half steps of 5 and goes up to 15, and -12.5 goes down to -15; rounding
    // halves to even would give 10 and -10.
    for (const auto &[x, snapped] : std::vector<std::pair<double, double>>{
             {12.4, 10}, {12.5, 15}, {-12.5, -15}, {0, 0}, {2.5, 5}, {-2.4, 0}, {97.5, 100}}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(snapToGridSize(x), snapped);
    }
    // Rounding -0.4 can give -0.0, which compares equal to 0, so the table above could not notice
    // it; only the sign bit shows it.
    EXPECT_FALSE(std::signbit(snapToGridSize(-0.4))) << "no -0 reaches a show file";
    // An empty list gives 0 and not the NaN of 0 divided by 0.
    EXPECT_EQ(average(std::vector<double>{}), 0.0);
    EXPECT_EQ(average(std::vector<double>{1, 2, 6}), 3.0);
}

TEST(AlignElements, PutsEveryElementOnTheSnappedAverageLine)
{
    struct Row
    {
        const char *name;
        ElementAlignmentAction alignment;
        std::vector<LayoutElementModel> elements;
        std::vector<double> expected; // x for the horizontal moves, y for the vertical ones
    };
    // The average of the edges or centres is snapped, and each position follows from that line and
    // the element's size. Right edges 100 and 83 average 91.5, snapped to 90, so the widths 100
    // and 50 give x -10 and 40. Middles 50 and 125 average 87.5, snapped to 90, so the heights 100
    // and 50 give y 40 and 65.
    const std::vector<Row> rows{
        {"left edges 12 and 31 average 21.5",
         ElementAlignmentAction::left,
         {box("a", 12, 0, 10, 10), box("b", 31, 5, 40, 10)},
         {20, 20}},
        {"centres 50 and 150",
         ElementAlignmentAction::center,
         {box("a", 0, 0, 100, 10), box("b", 50, 0, 200, 10)},
         {50, 0}},
        {"right edges 100 and 83 average 91.5",
         ElementAlignmentAction::right,
         {box("a", 0, 0, 100, 10), box("b", 33, 0, 50, 10)},
         {-10, 40}},
        {"top edges",
         ElementAlignmentAction::top,
         {box("a", 0, 7, 10, 10), box("b", 0, 14, 10, 10)},
         {10, 10}},
        {"middles 50 and 125 average 87.5",
         ElementAlignmentAction::middle,
         {box("a", 0, 0, 10, 100), box("b", 0, 100, 10, 50)},
         {40, 65}},
        {"bottoms at 97.5 and 102.5",
         ElementAlignmentAction::bottom,
         {box("a", 0, 47.5, 10, 50), box("b", 0, 2.5, 10, 100)},
         {50, 0}},
        {"one element moves onto the grid",
         ElementAlignmentAction::left,
         {box("a", 13, 0, 10, 10)},
         {15}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const ElementMap aligned = alignElements(r.elements, r.alignment);
        // Tells which coordinate the expected numbers mean; the other one has to stay as it was.
        const bool horizontal = r.alignment == ElementAlignmentAction::left ||
                                r.alignment == ElementAlignmentAction::center ||
                                r.alignment == ElementAlignmentAction::right;
        EXPECT_EQ(horizontal ? xsOf(aligned, r.elements) : ysOf(aligned, r.elements), r.expected);
        // Only the one coordinate moves, and the result keeps the given order.
        EXPECT_EQ(horizontal ? ysOf(aligned, r.elements) : xsOf(aligned, r.elements),
                  horizontal ? ysOf({}, r.elements) : xsOf({}, r.elements));
        // Stops here on a wrong count, because the loop reads the map by index. It also rules out
        // an element that xsOf or ysOf would have taken from the input.
        ASSERT_EQ(aligned.size(), r.elements.size());
        for (std::size_t i = 0; i < r.elements.size(); ++i) {
            EXPECT_EQ(aligned.keyAt(i), r.elements[i].uid);
            EXPECT_EQ(aligned.valueAt(i).width, r.elements[i].width);
            // The moved element still shares the content of its child with the original.
            EXPECT_TRUE(aligned.valueAt(i).child.sharesContentWith(r.elements[i].child));
        }
    }
    EXPECT_TRUE(alignElements({}, ElementAlignmentAction::left).empty());
}

TEST(Distributed, PlacesTheElementsInsideTheirCommonRectangle)
{
    struct Row
    {
        const char *name;
        ElementDistributeAction distribution;
        // Position and size along the axis that moves: x and width in the first run, y and height
        // in the second.
        std::vector<std::pair<double, double>> positionAndSize;
        std::vector<double> expected;
    };
    // The common rectangle runs from the smallest position to the farthest edge. In the first
    // three rows of boxes it ends at 350: packing from the right starts at 350 - 250 = 100, where
    // 250 is the sum of the sizes. For equal gaps, 0 to 600 less 300 of boxes leaves 300, so 150
    // between neighbours and positions 0, 250 and 500. If the boxes are wider than the rectangle
    // the gap is negative: (220 - 300) / 2 = -40 gives 0, 60 and 120.
    const std::vector<Row> rows{
        {"from the left, side by side",
         ElementDistributeAction::fromLeft,
         {{0, 100}, {150, 100}, {300, 50}},
         {0, 100, 200}},
        {"from the right, side by side against the right edge",
         ElementDistributeAction::fromRight,
         {{0, 100}, {150, 100}, {300, 50}},
         {100, 200, 300}},
        {"from the right, a wide element before a narrow one",
         ElementDistributeAction::fromRight,
         {{0, 200}, {300, 50}},
         {100, 300}},
        {"centre: equal gaps from edge to edge",
         ElementDistributeAction::center,
         {{0, 100}, {50, 100}, {500, 100}},
         {0, 250, 500}},
        {"centre: wider together than the rectangle, equal overlaps",
         ElementDistributeAction::center,
         {{0, 100}, {50, 100}, {120, 100}},
         {0, 60, 120}},
        {"taken in order of position, not in the given order",
         ElementDistributeAction::fromLeft,
         {{300, 50}, {0, 100}, {150, 100}},
         {200, 0, 100}},
        {"positions 0.3 apart keep their given order",
         ElementDistributeAction::fromLeft,
         {{0.3, 40}, {0, 60}},
         {0, 40}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<LayoutElementModel> horizontal = row(r.positionAndSize);
        // In the last row the box at 0.3 stays ahead of the one at 0, as given, yet the packing
        // starts at 0, the left edge of the rectangle. So the first box lands on 0 and the second
        // on 40.
        const ElementMap placed = distributed(horizontal, r.distribution);
        EXPECT_EQ(xsOf(placed, horizontal), r.expected);
        EXPECT_EQ(ysOf(placed, horizontal), ysOf({}, horizontal)) << "only x moves";
        // A box that already stands in its place has an entry too.
        EXPECT_EQ(placed.size(), horizontal.size());

        // The vertical move of the same boxes stood on end.
        const ElementDistributeAction vertical =
            r.distribution == ElementDistributeAction::fromLeft ? ElementDistributeAction::fromTop
            : r.distribution == ElementDistributeAction::fromRight
                ? ElementDistributeAction::fromBottom
                : ElementDistributeAction::middle;
        // The boxes of a column are all 10 wide, so a vertical move that took the width for the
        // height would miss the expected numbers.
        const std::vector<LayoutElementModel> stood = column(r.positionAndSize);
        const ElementMap placedDown = distributed(stood, vertical);
        EXPECT_EQ(ysOf(placedDown, stood), r.expected);
        EXPECT_EQ(xsOf(placedDown, stood), xsOf({}, stood)) << "only y moves";
    }
    // A single element gives an empty map, as there is nothing to spread it against;
    // alignElements, in contrast, moves a single element onto the grid.
    EXPECT_TRUE(distributed(row({{5, 10}}), ElementDistributeAction::center).empty());
    EXPECT_TRUE(distributed({}, ElementDistributeAction::fromLeft).empty());
}

// Distributing a selection again changes nothing: the rectangle, the order and the gaps it found
// the first time are what it finds the second time.
TEST(Distributed, ASecondRunOnItsOwnResultChangesNothing)
{
    // Besides plain rows, these hold boxes out of order, fractional sizes, positions 0.3 apart and
    // overlaps. In the last one the box from 5 to 305 encloses the one from 17 to 137.
    const std::vector<std::vector<std::pair<double, double>>> selections{
        {{0, 200}, {300, 50}},
        {{0, 100}, {150, 100}, {300, 50}},
        {{300, 50}, {0, 100}, {150, 100}, {640, 35}},
        {{0, 33.3}, {10, 71.1}, {1000, 12.7}, {400, 50}},
        {{0.3, 40}, {0, 60}, {200, 10}},
        {{0, 100}, {50, 100}, {120, 100}},
        {{17, 120}, {5, 300}, {900, 40}, {460, 80}, {300, 10}},
    };
    const std::vector<ElementDistributeAction> distributions{
        ElementDistributeAction::fromLeft,  ElementDistributeAction::center,
        ElementDistributeAction::fromRight, ElementDistributeAction::fromTop,
        ElementDistributeAction::middle,    ElementDistributeAction::fromBottom};
    for (std::size_t s = 0; s < selections.size(); ++s) {
        for (ElementDistributeAction distribution : distributions) {
            SCOPED_TRACE(::testing::Message()
                         << "selection " << s << ", " << toString(distribution));
            const bool horizontal = distribution == ElementDistributeAction::fromLeft ||
                                    distribution == ElementDistributeAction::center ||
                                    distribution == ElementDistributeAction::fromRight;
            // The pairs become a row or a column to suit the axis of the distribution, so all six
            // distributions run on each selection.
            const std::vector<LayoutElementModel> elements =
                horizontal ? row(selections[s]) : column(selections[s]);
            // For the first selection from the right, this gives 100 and 300. The rectangle has
            // shrunk to 100 to 350, but its right edge and the sum of the sizes are the same, so
            // the second run starts at 350 - 250 = 100 again.
            const std::vector<LayoutElementModel> once =
                applied(distributed(elements, distribution), elements);
            const std::vector<LayoutElementModel> twice =
                applied(distributed(once, distribution), once);
            for (std::size_t i = 0; i < elements.size(); ++i) {
                // Sizes such as 33.3 and 71.1 have no exact binary form, so sums may differ in the
                // last digits; the tolerance allows for that and for nothing visible.
                EXPECT_NEAR(twice[i].xPos, once[i].xPos, 1e-9) << once[i].uid;
                EXPECT_NEAR(twice[i].yPos, once[i].yPos, 1e-9) << once[i].uid;
            }

            // In order of position, the gaps between neighbours are equal for the spreading
            // moves and zero for the packing ones.
            std::vector<LayoutElementModel> sorted = once;
            // The gaps only make sense between neighbours, and the result keeps the given order,
            // which need not be the order of position.
            std::stable_sort(sorted.begin(), sorted.end(), [&](const auto &a, const auto &b) {
                return horizontal ? a.xPos < b.xPos : a.yPos < b.yPos;
            });
            std::vector<double> gaps;
            // A gap is the start of a box less the end of the one before it, so it is negative
            // where they overlap: boxes of 100 at 0 and 60 give -40.
            for (std::size_t i = 1; i < sorted.size(); ++i) {
                gaps.push_back(horizontal
                                   ? sorted[i].xPos - (sorted[i - 1].xPos + sorted[i - 1].width)
                                   : sorted[i].yPos - (sorted[i - 1].yPos + sorted[i - 1].height));
            }
            const bool spreads = distribution == ElementDistributeAction::center ||
                                 distribution == ElementDistributeAction::middle;
            // Spread boxes are compared with the first gap, whatever its size, and packed ones
            // with 0. Each selection has at least two boxes, so there is a first gap.
            for (double gap : gaps)
                EXPECT_NEAR(gap, spreads ? gaps.front() : 0.0, 1e-9);
        }
    }
}
