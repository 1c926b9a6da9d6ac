/*
 * Checks where a tour label is put by calling placeTourLabel on plain rectangles, with no widgets
 * involved. One table gives target, allowed sides, page controls and space already taken, and a
 * single loop compares the answer with the exact rectangle expected. The cases show an order of
 * choice: right of the target, then left, then below, and inside a large target where no side is
 * free. All of them share one window, one label size and a page obstacle that covers the whole
 * window yet does not block a label.
 */
#include "app/screens/tour/tour_label_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrel {
namespace {

const QRect kWindow(0, 0, 800, 600);
const QSize kLabel(60, 20);

// controls holds the page's obstacles with their flags, taken the plain rectangles of the card and
// of labels already placed, which the result must not touch.
struct PlacementCase
{
    std::string name;
    QRect target;
    TourLabelSides sides;
    std::vector<TourLabelObstacle> controls;
    std::vector<QRect> taken;
    QRect expected;
};

// A small target at (100, 100): right of it is (154, 100), left of it (36, 100).
const QRect kButton(100, 100, 50, 20);
// Against the window's right edge.
const QRect kEdgeButton(740, 100, 60, 20);
// A target as tall as three labels, with another label's parts over its right side's three
// resting places (start, middle and end) but a gap between them.
const QRect kTallButton(100, 100, 50, 60);
// Beside the tall target a label rests at y 100, 120 or 140. The first rectangle fills y 100 to
// 124 and the second 155 to 164, so all three are hit, while a label at y 132 ends at 151 and fits
// between.
const std::vector<QRect> kAroundTheGap = {QRect(154, 100, 60, 25), QRect(154, 155, 60, 10)};

TEST(TourLabelPlacementTest, StandsBesideItsTargetClearOfTheCardLabelsAndControls)
{
    const TourLabelObstacle page{kWindow, true, true};
    // The gap to the target is 4: right is 100 + 50 + 4 = 154, left is 100 - 60 - 4 = 36, below is
    // 100 + 20 + 4 = 124.
    const std::vector<PlacementCase> cases = {
        {"room on the right", kButton, TourLabelSides::any, {page}, {}, QRect(154, 100, 60, 20)},
        {"no room on the right at the window's edge: left",
         kEdgeButton,
         TourLabelSides::any,
         {page},
         {},
         QRect(676, 100, 60, 20)},
        {"at the window's edge with a label on its left: below",
         kEdgeButton,
         TourLabelSides::any,
         {page},
         {QRect(676, 100, 60, 20)},
         QRect(740, 124, 60, 20)},
        {"the card over the right: left",
         kButton,
         TourLabelSides::any,
         {page},
         {QRect(150, 90, 100, 40)},
         QRect(36, 100, 60, 20)},
        {"a long target: level with its start, near its heading",
         QRect(100, 100, 50, 100),
         TourLabelSides::any,
         {page},
         {},
         QRect(154, 100, 60, 20)},
        {"another label at the start of a long target: level with its middle",
         QRect(100, 100, 50, 100),
         TourLabelSides::any,
         {page},
         {QRect(154, 100, 60, 20)},
         QRect(154, 140, 60, 20)},
        {"a control of the page on the right: left",
         kButton,
         TourLabelSides::any,
         {page, {QRect(150, 95, 100, 30)}},
         {},
         QRect(36, 100, 60, 20)},
        {"the target's own part on the right is not in the way",
         kButton,
         TourLabelSides::any,
         {page, {QRect(150, 95, 100, 30), true, false}},
         {},
         QRect(154, 100, 60, 20)},
        {"a list with no room beside it: in its free part, below its rows",
         QRect(500, 0, 300, 600),
         TourLabelSides::any,
         {page, {QRect(500, 0, 300, 100), true, false}},
         {},
         QRect(508, 104, 60, 20)},
        {"the right side's resting places taken: another side",
         kTallButton,
         TourLabelSides::any,
         {page},
         kAroundTheGap,
         QRect(36, 120, 60, 20)},
        {"the right side's resting places taken, right only: along the right into the gap",
         kTallButton,
         TourLabelSides::rightOnly,
         {page},
         kAroundTheGap,
         QRect(154, 132, 60, 20)},
    };
    for (const PlacementCase &each : cases) {
        SCOPED_TRACE(each.name);
        const QRect place =
            placeTourLabel(kWindow, each.target, kLabel, each.sides, each.controls, each.taken);
        EXPECT_EQ(place, each.expected);
        EXPECT_TRUE(kWindow.contains(place));
        for (const QRect &other : each.taken)
            EXPECT_FALSE(place.intersects(other));
    }
}

} // namespace
} // namespace tavrel
