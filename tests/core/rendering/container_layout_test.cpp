/*
 * Checks where layoutContainer puts the items of a container, and which items buildContainer hands
 * to it. Most tests make a model with containerOf, set its axis, alignment or wrapping, turn it
 * into a ContainerElement and lay that out in a box of known size. Results are looked up by stored
 * child id through rectOf, because the built items can be in another order than the stored ones.
 * Expected positions follow from the free space, which is the box length minus the summed item or
 * run lengths.
 */
#include "render_test_support.h"

#include "core/rendering/container_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace tavrel;
using namespace tavrel::testing;

namespace {

// A container of items of the given sizes, stored as c/0, c/1, ...
ContainerElementModel containerOf(const std::vector<QSizeF> &sizes)
{
    ContainerElementModel model;
    // The map key and the element's own id are the same string, and insertion order is the stored
    // order the tests refer to. Positions are all 0, 0, so any offset in a result comes from the
    // layout.
    for (std::size_t i = 0; i < sizes.size(); ++i)
        model.children.insert(ElementRef::fromString("c/" + std::to_string(i)),
                              element("c/" + std::to_string(i), shape(kRed), 0, 0, sizes[i].width(),
                                      sizes[i].height()));
    return model;
}

// Builds with default options, for models whose children do not depend on a cast.
ContainerElement view(const ContainerElementModel &model)
{
    return buildContainer(model, ElementBuildOptions{});
}

// The rect of the item built from the stored child c/<stored>.
QRectF rectOf(const ContainerElement &container, const ContainerLayout &layout, int stored)
{
    const ElementRef id = ElementRef::fromString("c/" + std::to_string(stored));
    // placed.item is an index into container.items, so the layout must come from this very
    // container; with another one the index could name a different child.
    for (const PlacedContainerItem &placed : layout.placed) {
        if (container.items[placed.item].id == id)
            return placed.rect;
    }
    // The failure does not stop the test; the empty rect returned next lets the caller's own
    // comparisons run on.
    ADD_FAILURE() << "no item c/" << stored;
    return {};
}

void expectRect(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << "x";
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << "y";
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << "width";
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << "height";
}

} // namespace

TEST(ContainerLayout, WrapsItemsThatDoNotFitIntoRuns)
{
    // Two items need 60 + 60 = 120 of the 100 available, so each one gets its own run, 20 deep,
    // with tops at 0, 20 and 40.
    ContainerElementModel model = containerOf({{60, 20}, {60, 20}, {60, 20}});
    model.mainAxisAlignment = MainAxisAlignment::start;
    model.runAlignment = RunAlignment::start;
    const ContainerElement wrapped = view(model);
    const ContainerLayout layout = layoutContainer(wrapped, QSizeF(100, 100));
    EXPECT_EQ(layout.runs.size(), 3u);
    for (int i = 0; i < 3; ++i)
        expectRect(rectOf(wrapped, layout, i), QRectF(0, 20.0 * i, 60, 20));

    // Without wrapping they stand in one row 180 wide, overflowing at the end.
    model.wrapEnabled = false;
    // Centering would start at (100 - 180) / 2 = -40, but a line that is too long starts at 0.
    // Across the axis the line is centred at (100 - 20) / 2 = 40, even though runAlignment is
    // still start.
    model.mainAxisAlignment = MainAxisAlignment::center;
    const ContainerElement row = view(model);
    const ContainerLayout line = layoutContainer(row, QSizeF(100, 100));
    for (int i = 0; i < 3; ++i)
        expectRect(rectOf(row, line, i), QRectF(60.0 * i, 40, 60, 20));
}

TEST(ContainerLayout, ItemWiderThanTheContainerTakesARunOfItsOwn)
{
    // The item of 250 fits beside neither neighbour, which gives three runs. The first item is
    // centred at (100 - 30) / 2 = 35. The wide one has no free space to share and begins at 0, not
    // at -75.
    ContainerElementModel model = containerOf({{30, 10}, {250, 10}, {30, 10}});
    model.mainAxisAlignment = MainAxisAlignment::center;
    model.runAlignment = RunAlignment::start;
    const ContainerElement container = view(model);
    const ContainerLayout layout = layoutContainer(container, QSizeF(100, 100));
    ASSERT_EQ(layout.runs.size(), 3u);
    expectRect(rectOf(container, layout, 0), QRectF(35, 0, 30, 10));
    // Drawn at its own size from the leading edge.
    expectRect(rectOf(container, layout, 1), QRectF(0, 10, 250, 10));
}

TEST(ContainerLayout, MainAxisAlignmentSpreadsEachRun)
{
    // first and second are the expected offsets of the two items along the main axis.
    struct Row
    {
        MainAxisAlignment alignment;
        double first;
        double second;
    };
    // Items 20 and 30 in a run of 100: 50 free.
    const std::vector<Row> rows = {
        {MainAxisAlignment::start, 0, 20},
        {MainAxisAlignment::end, 50, 70},
        {MainAxisAlignment::center, 25, 45},
        {MainAxisAlignment::spaceBetween, 0, 70},
        {MainAxisAlignment::spaceAround, 12.5, 57.5},
        {MainAxisAlignment::spaceEvenly, 50.0 / 3, 20 + 100.0 / 3},
    };
    // Of the 50 free, spaceBetween puts all between the items: 20 + 50 = 70. spaceAround gives
    // each item 25, half on either side: 12.5, then 12.5 + 20 + 25 = 57.5. spaceEvenly makes three
    // gaps of 50 / 3, so the second item starts after its neighbour's 20 and two gaps.
    for (const Row &row : rows) {
        SCOPED_TRACE(toString(row.alignment));
        // Both items fit in one run, so wrapping must make no difference here.
        for (bool wrap : {true, false}) {
            SCOPED_TRACE(wrap ? "wrapping" : "one line");
            ContainerElementModel model = containerOf({{20, 10}, {30, 10}});
            model.mainAxisAlignment = row.alignment;
            model.wrapEnabled = wrap;
            const ContainerElement container = view(model);
            const ContainerLayout layout = layoutContainer(container, QSizeF(100, 40));
            EXPECT_NEAR(rectOf(container, layout, 0).x(), row.first, 1e-9);
            EXPECT_NEAR(rectOf(container, layout, 1).x(), row.second, 1e-9);

            // The same along a vertical container.
            ContainerElementModel vertical = containerOf({{10, 20}, {10, 30}});
            // Width and height are swapped in the items and the box, so the same numbers must
            // appear as y offsets.
            vertical.axis = Axis::vertical;
            vertical.mainAxisAlignment = row.alignment;
            vertical.wrapEnabled = wrap;
            const ContainerElement column = view(vertical);
            const ContainerLayout columnLayout = layoutContainer(column, QSizeF(40, 100));
            EXPECT_NEAR(rectOf(column, columnLayout, 0).y(), row.first, 1e-9);
            EXPECT_NEAR(rectOf(column, columnLayout, 1).y(), row.second, 1e-9);
        }
    }
}

TEST(ContainerLayout, RunAlignmentSpreadsTheRunsAcrossTheContainer)
{
    // first and second are the expected offsets of the two runs across the container.
    struct Row
    {
        RunAlignment alignment;
        double first;
        double second;
    };
    // Two runs 20 and 30 deep across 100: 50 free.
    const std::vector<Row> rows = {
        {RunAlignment::start, 0, 20},
        {RunAlignment::end, 50, 70},
        {RunAlignment::center, 25, 45},
        {RunAlignment::spaceBetween, 0, 70},
        {RunAlignment::spaceAround, 12.5, 57.5},
        {RunAlignment::spaceEvenly, 50.0 / 3, 20 + 100.0 / 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(toString(row.alignment));
        // Two items of 80 cannot share a length of 100, which forces one run per item. The run
        // depths 20 and 30 then divide the free 50 just as items do along a run.
        ContainerElementModel model = containerOf({{80, 20}, {80, 30}});
        model.runAlignment = row.alignment;
        const ContainerElement container = view(model);
        const ContainerLayout layout = layoutContainer(container, QSizeF(100, 100));
        ASSERT_EQ(layout.runs.size(), 2u);
        EXPECT_NEAR(rectOf(container, layout, 0).y(), row.first, 1e-9);
        EXPECT_NEAR(rectOf(container, layout, 1).y(), row.second, 1e-9);

        // In a vertical container the runs are columns, so the offsets show up in x.
        ContainerElementModel vertical = containerOf({{20, 80}, {30, 80}});
        vertical.axis = Axis::vertical;
        vertical.runAlignment = row.alignment;
        const ContainerElement columns = view(vertical);
        const ContainerLayout columnLayout = layoutContainer(columns, QSizeF(100, 100));
        EXPECT_NEAR(rectOf(columns, columnLayout, 0).x(), row.first, 1e-9);
        EXPECT_NEAR(rectOf(columns, columnLayout, 1).x(), row.second, 1e-9);
    }
}

TEST(ContainerLayout, RunsDeeperThanTheContainerOverflowByAlignment)
{
    struct Row
    {
        RunAlignment alignment;
        double first;
    };
    // Two runs of 40 in a container 60 deep: 20 missing.
    const std::vector<Row> rows = {
        {RunAlignment::start, 0},         {RunAlignment::spaceBetween, 0},
        {RunAlignment::end, -20},         {RunAlignment::center, -10},
        {RunAlignment::spaceAround, -10}, {RunAlignment::spaceEvenly, -10},
    };
    // The free space is 60 - 80 = -20. end shifts the runs by all of it and center by half. Gaps
    // never turn negative: spaceBetween falls back to start, spaceAround and spaceEvenly to
    // center. The second run therefore always follows 40 after the first, without overlap.
    for (const Row &row : rows) {
        SCOPED_TRACE(toString(row.alignment));
        ContainerElementModel model = containerOf({{80, 40}, {80, 40}});
        model.runAlignment = row.alignment;
        const ContainerElement container = view(model);
        const ContainerLayout layout = layoutContainer(container, QSizeF(100, 60));
        EXPECT_NEAR(rectOf(container, layout, 0).y(), row.first, 1e-9);
        EXPECT_NEAR(rectOf(container, layout, 1).y(), row.first + 40, 1e-9);
    }
}

TEST(ContainerLayout, CrossAxisAlignmentAppliesOnlyWithoutWrapping)
{
    // small and large are the expected rects of the shallower and the deeper item.
    struct Row
    {
        CrossAxisAlignment alignment;
        QRectF small;
        QRectF large;
    };
    // Items 20 and 40 deep; the line (40 deep) stands centred in a container 100 deep.
    const std::vector<Row> rows = {
        {CrossAxisAlignment::start, {0, 30, 10, 20}, {10, 30, 10, 40}},
        {CrossAxisAlignment::end, {0, 50, 10, 20}, {10, 30, 10, 40}},
        {CrossAxisAlignment::center, {0, 40, 10, 20}, {10, 30, 10, 40}},
        {CrossAxisAlignment::stretch, {0, 0, 10, 100}, {10, 0, 10, 100}},
    };
    // The line begins at (100 - 40) / 2 = 30. Within it the small item sits at 30 for start, 30 +
    // 40 - 20 = 50 for end and 30 + 10 = 40 for center. stretch ignores the line's depth and fills
    // the whole container, from 0 to 100.
    for (const Row &row : rows) {
        SCOPED_TRACE(toString(row.alignment));
        ContainerElementModel model = containerOf({{10, 20}, {10, 40}});
        model.mainAxisAlignment = MainAxisAlignment::start;
        model.crossAxisAlignment = row.alignment;
        model.wrapEnabled = false;
        const ContainerElement line = view(model);
        const ContainerLayout layout = layoutContainer(line, QSizeF(100, 100));
        expectRect(rectOf(line, layout, 0), row.small);
        expectRect(rectOf(line, layout, 1), row.large);

        // With wrapping on, every model value draws as center within the run.
        model.wrapEnabled = true;
        // The run now starts at the top, so the small item's offset of (40 - 20) / 2 = 10 comes
        // from centering in the run alone. Neither item is resized, not even for stretch.
        model.runAlignment = RunAlignment::start;
        const ContainerElement wrapped = view(model);
        const ContainerLayout wrappedLayout = layoutContainer(wrapped, QSizeF(100, 100));
        expectRect(rectOf(wrapped, wrappedLayout, 0), QRectF(0, 10, 10, 20));
        expectRect(rectOf(wrapped, wrappedLayout, 1), QRectF(10, 0, 10, 40));
    }
}

TEST(ContainerLayout, RunLoadingKeepsTheReadingOrderAndMovesTheShortRun)
{
    // Five equal items, two to a run: A B / C D / E and A / B C / D E.
    for (bool heavyEnd : {false, true}) {
        SCOPED_TRACE(heavyEnd ? "bottomOrRightHeavy" : "topOrLeftHeavy");
        // Two items take 80 of the 100 and a third would need 120, so five items make two full
        // runs and a short one.
        ContainerElementModel model = containerOf(std::vector<QSizeF>(5, QSizeF(40, 10)));
        model.mainAxisAlignment = MainAxisAlignment::start;
        model.runAlignment = RunAlignment::start;
        model.runLoading = heavyEnd ? ContainerRunLoading::bottomOrRightHeavy
                                    : ContainerRunLoading::topOrLeftHeavy;
        const ContainerElement container = view(model);
        const ContainerLayout layout = layoutContainer(container, QSizeF(100, 100));

        std::vector<std::vector<int>> rowsOfItems(3);
        std::vector<std::vector<double>> xs(3);
        for (int stored = 0; stored < 5; ++stored) {
            const QRectF rect = rectOf(container, layout, stored);
            // Runs are 10 deep and start at 0, so y / 10 is the row number. Rounding absorbs
            // floating point error, and the asserts keep the row inside the vectors it indexes.
            const int row = static_cast<int>(std::lround(rect.y() / 10.0));
            ASSERT_GE(row, 0);
            ASSERT_LT(row, 3);
            rowsOfItems[static_cast<std::size_t>(row)].push_back(stored);
            xs[static_cast<std::size_t>(row)].push_back(rect.x());
        }
        // With the heavy end, runs fill from the last stored child: 4 and 3, then 2 and 1, then 0.
        // Stacked from the far side and read normally, that is 0 / 1 2 / 3 4. The short run holds
        // c/0 against the right edge, at 100 - 40 = 60.
        const std::vector<std::vector<int>> expected =
            heavyEnd ? std::vector<std::vector<int>>{{0}, {1, 2}, {3, 4}}
                     : std::vector<std::vector<int>>{{0, 1}, {2, 3}, {4}};
        EXPECT_EQ(rowsOfItems, expected);
        for (const auto &row : xs) {
            for (std::size_t k = 1; k < row.size(); ++k)
                EXPECT_LT(row[k - 1], row[k]) << "reading order runs left to right";
        }
        // The reversed runs are laid from the far end: start is the right edge.
        EXPECT_DOUBLE_EQ(rectOf(container, layout, heavyEnd ? 0 : 4).x(), heavyEnd ? 60 : 0);
        // Items are counted in display order: the last stored child first.
        EXPECT_EQ(container.items.front().id, ElementRef::fromString(heavyEnd ? "c/4" : "c/0"));
    }
}

// With a single line there is no short run to move, so item i stands at 40 * i, as in stored
// order, and the line overflows the box on the right.
TEST(ContainerLayout, UnwrappedBottomOrRightHeavyKeepsTheStoredOrder)
{
    ContainerElementModel model = containerOf(std::vector<QSizeF>(5, QSizeF(40, 10)));
    model.mainAxisAlignment = MainAxisAlignment::start;
    model.runLoading = ContainerRunLoading::bottomOrRightHeavy;
    model.wrapEnabled = false;
    const ContainerElement container = view(model);
    const ContainerLayout layout = layoutContainer(container, QSizeF(100, 100));
    for (int stored = 0; stored < 5; ++stored)
        EXPECT_DOUBLE_EQ(rectOf(container, layout, stored).x(), 40.0 * stored);
}

TEST(ContainerLayout, VerticalContainerWithoutWrappingIsOneColumn)
{
    // The column is as wide as its widest item, 30, and is centred at (100 - 30) / 2 = 35. The
    // narrower items are centred inside it: 35 + 10 = 45 and 35 + 5 = 40. The heights add up to
    // 180, more than the box, so the column starts at 0.
    ContainerElementModel model = containerOf({{10, 60}, {30, 60}, {20, 60}});
    model.axis = Axis::vertical;
    model.wrapEnabled = false;
    model.mainAxisAlignment = MainAxisAlignment::start;
    const ContainerElement container = view(model);
    const ContainerLayout layout = layoutContainer(container, QSizeF(100, 100));
    expectRect(rectOf(container, layout, 0), QRectF(45, 0, 10, 60));
    expectRect(rectOf(container, layout, 1), QRectF(35, 60, 30, 60));
    expectRect(rectOf(container, layout, 2), QRectF(40, 120, 20, 60));
}

TEST(ContainerLayout, BuildingLeavesOutCutItemsAndMarksSelectionAndOpenItem)
{
    Cast cast;
    // Track t1 is cut and t2 is not, so of the two headshots added below only c/kept is built.
    cast.track("t1", "One", "ONE").track("t2", "Two", "TWO").assign("t1", "CUT");
    ContainerElementModel model = containerOf({{10, 10}});
    model.children.insert(ElementRef::fromString("c/cut"),
                          element("c/cut", HeadshotElementModel{TrackRef{"t1"}}, 0, 0, 10, 10));
    LayoutElementModel padded =
        element("c/kept", HeadshotElementModel{TrackRef{"t2"}}, 0, 0, 10, 10);
    padded.leftPadding = 2;
    model.children.insert(padded.uid, padded);

    ContainerBuildOptions options;
    options.selectedElements.insert(ElementRef::fromString("c/kept"));
    options.openElementRef = ElementRef::fromString("c/0");
    auto openView = makeView(EmptyBox{});
    // The builder hands back the same view each time, which lets the test check by comparison that
    // the open item shows exactly this child.
    options.openContainerItemBuilder = [&](const ElementRef &) { return openView; };
    const ContainerElement container = buildContainer(model, cast.options, options);

    ASSERT_EQ(container.items.size(), 2u);
    EXPECT_EQ(container.items[0].id, ElementRef::fromString("c/0"));
    EXPECT_TRUE(container.items[0].isOpen);
    EXPECT_EQ(container.items[0].child, openView);
    EXPECT_FALSE(container.items[0].selected);
    EXPECT_EQ(container.items[1].id, ElementRef::fromString("c/kept"));
    // The index counts built items, not stored children: c/kept is stored third but comes second
    // once c/cut is left out.
    EXPECT_EQ(container.items[1].index, 1);
    EXPECT_TRUE(container.items[1].selected);
    EXPECT_FALSE(container.items[1].isOpen);
    EXPECT_EQ(container.items[1].child->padding().left, 2.0);

    // Without a builder no item counts as open.
    options.openContainerItemBuilder = nullptr;
    // openElementRef still names c/0, so the missing builder alone decides the result.
    EXPECT_FALSE(buildContainer(model, cast.options, options).items[0].isOpen);

    // A cast change that hides every child leaves no items.
    Cast allCut = cast;
    ContainerElementModel onlyCut;
    onlyCut.children.insert(ElementRef::fromString("c/cut"),
                            element("c/cut", HeadshotElementModel{TrackRef{"t1"}}, 0, 0, 10, 10));
    EXPECT_TRUE(buildContainer(onlyCut, allCut.options).items.empty());
}

TEST(ContainerLayout, DegenerateBoxesAndAxesGiveFiniteResultsOrTheAxisError)
{
    // One ordinary, one empty and one negative-width item meet an empty, a negative and a
    // non-finite box. Only finite coordinates are required, not particular positions.
    ContainerElementModel model = containerOf({{10, 10}, {0, 0}, {-5, 20}});
    for (const QSizeF &box : {QSizeF(0, 0), QSizeF(-10, -10), QSizeF(NAN, INFINITY)}) {
        for (bool wrap : {true, false}) {
            model.wrapEnabled = wrap;
            const ContainerLayout layout = layoutContainer(view(model), box);
            for (const PlacedContainerItem &placed : layout.placed) {
                EXPECT_TRUE(std::isfinite(placed.rect.x()) && std::isfinite(placed.rect.y()) &&
                            std::isfinite(placed.rect.width()) &&
                            std::isfinite(placed.rect.height()));
            }
        }
    }

    // The axis is changed on the built container, so the error has to come from layoutContainer
    // and not from building. The loop above left wrapping off, so this takes the single-line case.
    // The exception is caught by hand to compare its text, which includes the bad value.
    ContainerElement odd = view(model);
    odd.axis = static_cast<Axis>(7);
    try {
        layoutContainer(odd, QSizeF(100, 100));
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument &error) {
        EXPECT_STREQ(error.what(), "Unknown Axis value. Value is 7");
    }
}
