/*
 * Builds the view of a container from its model and works out where its items stand in a box.
 * buildContainer filters and orders the children and has buildChild make their views;
 * layoutContainer later needs only the finished items' sizes and the alignments copied into the
 * view. It thinks in main and cross lengths, so one set of spacing helpers serves both axes. The
 * two functions share one convention: a bottom-or-right-heavy container arrives with its items
 * reversed, and the layout turns them back. Changing one side alone would show the children in the
 * wrong order.
 */
#include "core/rendering/container_layout.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace tavrel {

namespace {

// NaN and both infinities become 0, because a single one would spread through the sums into the
// positions of the other items.
double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// Negative lengths count as 0 too, so an item can never pull the next one back over itself.
double extentOf(double value)
{
    return std::max(0.0, finiteOrZero(value));
}

// The gap before the first length and the extra gap between neighbours. leading is negative when
// runs overflow at the start; between never is.
struct Spacing
{
    double leading = 0.0;
    double between = 0.0;
};

// Lets runs that fit share the arithmetic of mainSpacing; runSpacing handles the overflowing ones
// before it gets here.
MainAxisAlignment convertToMainAxisAlignment(RunAlignment alignment)
{
    switch (alignment) {
    case RunAlignment::start:
        return MainAxisAlignment::start;
    case RunAlignment::end:
        return MainAxisAlignment::end;
    case RunAlignment::center:
        return MainAxisAlignment::center;
    case RunAlignment::spaceBetween:
        return MainAxisAlignment::spaceBetween;
    case RunAlignment::spaceAround:
        return MainAxisAlignment::spaceAround;
    case RunAlignment::spaceEvenly:
        return MainAxisAlignment::spaceEvenly;
    }
    return MainAxisAlignment::start;
}

// Along a run: free space that is missing is not shared out, the line starts at its leading edge
// and overflows at the other.
Spacing mainSpacing(MainAxisAlignment alignment, double freeSpace, std::size_t count)
{
    const double free = std::max(0.0, freeSpace);
    const double n = static_cast<double>(count);
    switch (alignment) {
    case MainAxisAlignment::start:
        return {};
    case MainAxisAlignment::end:
        return {free, 0.0};
    case MainAxisAlignment::center:
        return {free / 2.0, 0.0};
    case MainAxisAlignment::spaceBetween:
        // With 60 free and 3 items the gap is 30. A lone item has no neighbour, so it stays at the
        // start and the division by zero is avoided.
        return {0.0, count > 1 ? free / (n - 1.0) : 0.0};
    case MainAxisAlignment::spaceAround: {
        // Each item gets half a gap on either side: 60 free and 3 items give 20 between them and
        // 10 at each end.
        const double between = count > 0 ? free / n : 0.0;
        return {between / 2.0, between};
    }
    case MainAxisAlignment::spaceEvenly: {
        // The ends count as full gaps, one more than there are items: 60 free and 3 items give 60
        // / 4 = 15 everywhere.
        const double between = count > 0 ? free / (n + 1.0) : 0.0;
        return {between, between};
    }
    }
    return {};
}

// Across the box, for the runs: runs that do not fit overflow at the end for start and
// spaceBetween, at the start for end, and on both sides otherwise.
Spacing runSpacing(RunAlignment alignment, double freeSpace, std::size_t count)
{
    if (freeSpace >= 0.0)
        return mainSpacing(convertToMainAxisAlignment(alignment), freeSpace, count);
    switch (alignment) {
    case RunAlignment::start:
    case RunAlignment::spaceBetween:
        return {};
    case RunAlignment::end:
        // The missing space becomes a negative start: with -20 the first run begins 20 before the
        // box and the last one ends at its far edge.
        return {freeSpace, 0.0};
    case RunAlignment::center:
    case RunAlignment::spaceAround:
    case RunAlignment::spaceEvenly:
        // With -20 the runs begin at -10 and stick out by 10 on both sides.
        return {freeSpace / 2.0, 0.0};
    }
    return {};
}

struct ItemExtent
{
    double main = 0.0;
    double cross = 0.0;
};

// Positions of consecutive lengths along a line of the given extent.
std::vector<double> placeAlong(const std::vector<double> &lengths, const Spacing &spacing)
{
    std::vector<double> positions;
    positions.reserve(lengths.size());
    // Lengths 10 and 20 with leading 5 and between 3 land at 5 and 5 + 10 + 3 = 18.
    double position = spacing.leading;
    for (double length : lengths) {
        positions.push_back(position);
        position += length + spacing.between;
    }
    return positions;
}

} // namespace

ContainerElement buildContainer(const ContainerElementModel &container,
                                const ElementBuildOptions &options,
                                const ContainerBuildOptions &containerOptions)
{
    std::vector<const LayoutElementModel *> children;
    children.reserve(container.children.size());
    for (const auto &entry : container.children)
        children.push_back(entry.value.get());
    // Must happen before the items are numbered and divided, so that the runs are formed from the
    // last stored child backwards.
    if (container.runLoading == ContainerRunLoading::bottomOrRightHeavy)
        std::reverse(children.begin(), children.end());

    ContainerElement view;
    view.isEditingContainer = containerOptions.isEditingContainer;
    view.isHighlighted = containerOptions.isHighlighted;
    view.isInSlideEditor = containerOptions.isInSlideEditor;
    view.wrapEnabled = container.wrapEnabled;
    view.mainAxisAlignment = container.mainAxisAlignment;
    view.crossAxisAlignment = container.crossAxisAlignment;
    view.runAlignment = container.runAlignment;
    view.axis = container.axis;
    view.runLoading = container.runLoading;

    const CastChangeModel *castChange = options.castChangePtr();
    int index = 0;
    for (const LayoutElementModel *child : children) {
        if (!shouldBuildElement(*child, castChange))
            continue;
        ContainerItem item;
        item.id = child->uid;
        // Counts built children only, so a child that is cut leaves no hole in the numbering.
        item.index = index++;
        // Testing the builder first matters: calling an empty std::function throws, and without a
        // builder no item counts as open.
        item.isOpen = containerOptions.openContainerItemBuilder &&
                      child->uid == containerOptions.openElementRef;
        item.selected = containerOptions.selectedElements.contains(child->uid);
        item.size = QSizeF(child->width, child->height);
        if (item.isOpen)
            item.child = containerOptions.openContainerItemBuilder(child->uid);
        // Also reached when the editor's builder returned null; the item then shows its normal
        // view but stays marked as open.
        if (!item.child) {
            // Only the child's padding is handed on. The container's own editor flags stop here
            // and do not reach nested containers.
            BuildChildFlags flags;
            flags.elementPadding = buildEdgeInsets(*child);
            item.child = buildChild(child->child, options, flags);
        }
        view.items.push_back(std::move(item));
    }
    return view;
}

// Returns the size as stored, without the clean-up that layoutContainer applies, and treats an
// axis other than vertical as horizontal instead of throwing.
double getItemLength(const ContainerItem &item, Axis axis)
{
    return axis == Axis::vertical ? item.size.height() : item.size.width();
}

ContainerLayout layoutContainer(const ContainerElement &container, const QSizeF &box)
{
    bool horizontal = true;
    // The axis is checked before any measuring, so a bad value throws even for a container without
    // items.
    switch (container.axis) {
    case Axis::horizontal:
        break;
    case Axis::vertical:
        horizontal = false;
        break;
    default:
        throw std::invalid_argument("Unknown Axis value. Value is " +
                                    std::to_string(static_cast<int>(container.axis)));
    }

    const double mainExtent = extentOf(horizontal ? box.width() : box.height());
    const double crossExtent = extentOf(horizontal ? box.height() : box.width());
    const std::size_t count = container.items.size();

    std::vector<ItemExtent> extents(count);
    std::vector<double> lengths(count);
    for (std::size_t i = 0; i < count; ++i) {
        const QSizeF &size = container.items[i].size;
        extents[i].main = extentOf(horizontal ? size.width() : size.height());
        extents[i].cross = extentOf(horizontal ? size.height() : size.width());
        lengths[i] = extents[i].main;
    }

    ContainerLayout layout;
    // Divided even when wrapping is off, since the runs are part of the result and the single line
    // below takes its order from them.
    layout.runs = MinimumRaggedness::divide(lengths, mainExtent);
    // Each slot gets its item number up front and place() fills in just the rectangle, so placed
    // keeps the order of items whatever order the runs are visited in.
    layout.placed.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        layout.placed[i].item = i;

    // Positions are worked out as (main, cross) and turned into the box's x and y at the end.
    auto place = [&](std::size_t i, double main, double cross, double mainLength,
                     double crossLength) {
        // For a vertical container, main 30 and cross 5 become x 5 and y 30, with width and height
        // swapped likewise.
        QRectF &rect = layout.placed[i].rect;
        rect = horizontal ? QRectF(main, cross, mainLength, crossLength)
                          : QRectF(cross, main, crossLength, mainLength);
    };

    const bool heavyEnd = container.runLoading == ContainerRunLoading::bottomOrRightHeavy;
    if (container.wrapEnabled) {
        // A copy, because the result must keep the runs in the breaker's order while this one may
        // be reversed.
        std::vector<MinimumRaggedness::Run> runs = layout.runs;
        // With the items reversed by buildContainer and each run laid from the far end, the
        // stored reading order comes back and the fuller runs gather at the bottom or right.
        if (heavyEnd)
            std::reverse(runs.begin(), runs.end());

        // A run is as deep as its deepest item. The summed depths may exceed the box, which gives
        // runSpacing a negative free space.
        std::vector<double> runDepths;
        runDepths.reserve(runs.size());
        double totalDepth = 0.0;
        for (const auto &run : runs) {
            double depth = 0.0;
            for (std::size_t i : run)
                depth = std::max(depth, extents[i].cross);
            runDepths.push_back(depth);
            totalDepth += depth;
        }
        const std::vector<double> runPositions = placeAlong(
            runDepths, runSpacing(container.runAlignment, crossExtent - totalDepth, runs.size()));

        for (std::size_t r = 0; r < runs.size(); ++r) {
            std::vector<double> runLengths;
            double used = 0.0;
            for (std::size_t i : runs[r]) {
                runLengths.push_back(extents[i].main);
                used += extents[i].main;
            }
            const std::vector<double> positions =
                placeAlong(runLengths, mainSpacing(container.mainAxisAlignment, mainExtent - used,
                                                   runLengths.size()));
            for (std::size_t k = 0; k < runs[r].size(); ++k) {
                const std::size_t i = runs[r][k];
                // Mirrors the position within the box: at length 100, an item of 30 placed at 10
                // moves to 100 - 10 - 30 = 60. Alignment is mirrored with it, so start packs a
                // heavy-end run against the right or bottom edge.
                const double main =
                    heavyEnd ? mainExtent - positions[k] - extents[i].main : positions[k];
                // An item 20 deep in a run 40 deep is moved in by 10.
                const double cross = runPositions[r] + (runDepths[r] - extents[i].cross) / 2.0;
                place(i, main, cross, extents[i].main, extents[i].cross);
            }
        }
        return layout;
    }

    // One line. The loading only decides how runs fill up, so without runs the items keep
    // their stored order.
    std::vector<std::size_t> order;
    order.reserve(count);
    for (const auto &run : layout.runs)
        order.insert(order.end(), run.begin(), run.end());
    // Undoes the reversal by buildContainer: stored A, B, C arrive as C, B, A, and walking them
    // backwards puts A first. Positions are not mirrored here, so start still means left or top.
    if (heavyEnd)
        std::reverse(order.begin(), order.end());

    std::vector<double> lineLengths;
    double used = 0.0;
    double depth = 0.0;
    for (std::size_t i : order) {
        lineLengths.push_back(extents[i].main);
        used += extents[i].main;
        depth = std::max(depth, extents[i].cross);
    }
    const std::vector<double> positions =
        placeAlong(lineLengths,
                   mainSpacing(container.mainAxisAlignment, mainExtent - used, lineLengths.size()));
    // The line is centred as a block as deep as its deepest item: depth 60 in a box of 100 starts
    // at 20. If it is deeper than the box, the start is negative and it overflows equally on both
    // sides.
    const double lineTop = (crossExtent - depth) / 2.0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t i = order[k];
        const double itemDepth = extents[i].cross;
        switch (container.crossAxisAlignment) {
        case CrossAxisAlignment::start:
            place(i, positions[k], lineTop, extents[i].main, itemDepth);
            break;
        case CrossAxisAlignment::end:
            // Aligns within the line, not the box: with line start 20 and depth 60, an item 20
            // deep starts at 60 and ends at 80.
            place(i, positions[k], lineTop + depth - itemDepth, extents[i].main, itemDepth);
            break;
        case CrossAxisAlignment::center:
            place(i, positions[k], lineTop + (depth - itemDepth) / 2.0, extents[i].main, itemDepth);
            break;
        case CrossAxisAlignment::stretch:
            // Ignores the item's own depth and the line's start, so an item deeper than the box is
            // cut down to it.
            place(i, positions[k], 0.0, extents[i].main, crossExtent);
            break;
        }
    }
    return layout;
}

} // namespace tavrel
