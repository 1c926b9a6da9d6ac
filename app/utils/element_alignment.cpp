/*
 * Computes new positions for a group of layout elements, either lined up on a shared edge or
 * centre line, or distributed within the rectangle that encloses them. Both operations work on
 * copies and return them keyed by uid, leaving the input and all sizes untouched. Each call
 * changes one axis only. Alignment snaps its common line to the grid, whereas distribution works
 * from the exact edges of the rectangle.
 */
#include "app/utils/element_alignment.h"

#include "app/utils/element_tree.h"

#include <cmath>
#include <numeric>
#include <vector>

namespace tavrel {

namespace {

// Tells which axis an action moves along. Without a default label, the compiler can warn when a
// new action is not sorted into either group.
bool isHorizontal(ElementDistributeAction distribution)
{
    switch (distribution) {
    case ElementDistributeAction::fromLeft:
    case ElementDistributeAction::center:
    case ElementDistributeAction::fromRight:
        return true;
    case ElementDistributeAction::fromTop:
    case ElementDistributeAction::middle:
    case ElementDistributeAction::fromBottom:
        break;
    }
    return false;
}

} // namespace

// Nearest multiple of 5: 12.4 gives 10, 12.5 gives 15 and -12.5 gives -15.
double snapToGridSize(double x)
{
    // std::round rounds halves away from zero; adding 0.0 turns -0 into 0.
    return std::round(x / 5.0) * 5.0 + 0.0;
}

double average(std::span<const double> values)
{
    // Dividing by a size of zero would give NaN, which would pass through the snapping into
    // positions.
    if (values.empty())
        return 0.0;
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

// The first pass collects the coordinate each element contributes, the second places every element
// against their snapped average. For right alignment, edges at 100 and 112 average 106, the line
// becomes 105, and an element 30 wide lands at 75.
ElementMap alignElements(std::span<const LayoutElementModel> elements,
                         ElementAlignmentAction alignment)
{
    std::vector<double> values;
    values.reserve(elements.size());
    for (const LayoutElementModel &e : elements) {
        switch (alignment) {
        case ElementAlignmentAction::left:
            values.push_back(e.xPos);
            break;
        case ElementAlignmentAction::center:
            values.push_back(e.xPos + e.width / 2.0);
            break;
        case ElementAlignmentAction::right:
            values.push_back(e.xPos + e.width);
            break;
        case ElementAlignmentAction::top:
            values.push_back(e.yPos);
            break;
        case ElementAlignmentAction::middle:
            values.push_back(e.yPos + e.height / 2.0);
            break;
        case ElementAlignmentAction::bottom:
            values.push_back(e.yPos + e.height);
            break;
        }
    }
    // The line is snapped, not the resulting positions: an element 25 wide centred on 100 starts
    // at 87.5.
    const double line = snapToGridSize(average(values));

    ElementMap result;
    result.reserve(elements.size());
    for (const LayoutElementModel &e : elements) {
        LayoutElementModel moved = e;
        switch (alignment) {
        case ElementAlignmentAction::left:
            moved.xPos = line;
            break;
        case ElementAlignmentAction::center:
            moved.xPos = line - e.width / 2.0;
            break;
        case ElementAlignmentAction::right:
            moved.xPos = line - e.width;
            break;
        case ElementAlignmentAction::top:
            moved.yPos = line;
            break;
        case ElementAlignmentAction::middle:
            moved.yPos = line - e.height / 2.0;
            break;
        case ElementAlignmentAction::bottom:
            moved.yPos = line - e.height;
            break;
        }
        // The key is copied out before the element is moved from, so it does not depend on what
        // the move leaves behind.
        const ElementRef key = moved.uid;
        result.insert(key, std::move(moved));
    }
    return result;
}

ElementMap distributed(std::span<const LayoutElementModel> elements,
                       ElementDistributeAction distribution)
{
    // Fewer than two elements give an empty map, not the unchanged element. This also keeps the
    // divisor of the gap below at 1 or more.
    if (elements.size() < 2)
        return {};
    const bool horizontal = isHorizontal(distribution);
    const auto position = [&](const LayoutElementModel &e) { return horizontal ? e.xPos : e.yPos; };
    const auto extent = [&](const LayoutElementModel &e) {
        return horizontal ? e.width : e.height;
    };

    // Insertion sort: stable, and well defined for a comparison that treats positions less than
    // half a unit apart as equal (which is not transitive, so std::stable_sort may not be).
    std::vector<LayoutElementModel> sorted(elements.begin(), elements.end());
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        // An element moves left only past neighbours whose rounded distance is above zero: 10.3
        // before 10 stays in place, 10.5 before 10 is swapped.
        for (std::size_t j = i;
             j > 0 && std::round(position(sorted[j - 1]) - position(sorted[j])) > 0; --j)
            std::swap(sorted[j - 1], sorted[j]);
    }

    // Taken from the original positions, before anything is placed, so the outer bounds stay fixed
    // while elements move.
    const ElementRect r = getEncompassingRect(elements);
    const double start = horizontal ? r.left : r.top;
    const double end = horizontal ? r.right : r.bottom;
    const auto place = [&](LayoutElementModel &e, double value) {
        (horizontal ? e.xPos : e.yPos) = value;
    };

    switch (distribution) {
    case ElementDistributeAction::fromLeft:
    case ElementDistributeAction::fromTop: {
        // Elements are packed without gaps in sorted order: from 10, widths 30 and 20 start at 10
        // and 40.
        double cursor = start;
        for (LayoutElementModel &e : sorted) {
            const double size = extent(e);
            place(e, cursor);
            cursor += size;
        }
        break;
    }
    case ElementDistributeAction::fromRight:
    case ElementDistributeAction::fromBottom: {
        // Each element ends where the one after it starts, the last one flush with the edge:
        // the mirror of fromLeft, so the elements never reach past the rectangle.
        double cursor = end;
        // Walks backwards from the far edge: with an end of 100, widths 30 and 20 put the last
        // element at 80 and the first at 50.
        for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
            cursor -= extent(*it);
            place(*it, cursor);
        }
        break;
    }
    case ElementDistributeAction::center:
    case ElementDistributeAction::middle: {
        double total = 0.0;
        for (const LayoutElementModel &e : sorted)
            total += extent(e);
        // The free space is shared equally between neighbours: three elements 20 wide in a span of
        // 100 get gaps of 20 and start at 0, 40 and 80. When the sizes add up to more than the
        // span, the gap is negative and neighbours overlap by the same amount.
        double gap = ((end - start) - total) / double(sorted.size() - 1);
        // The divisor cannot be zero here, so this catches only infinite, NaN or overflowing
        // coordinates and sizes.
        if (!std::isfinite(gap))
            gap = 0.0;
        // Each position from the start and the widths before it, not from a running cursor, and
        // the last one from the end, so a second run finds the same rectangle and gap.
        double before = 0.0;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            LayoutElementModel &e = sorted[i];
            const double size = extent(e);
            place(e, i + 1 == sorted.size() ? end - size : start + (before + double(i) * gap));
            before += size;
        }
        break;
    }
    }

    // Filled in sorted order, not input order. The elements are moved out, so sorted must not be
    // read after this loop.
    ElementMap result;
    result.reserve(sorted.size());
    for (LayoutElementModel &e : sorted) {
        const ElementRef key = e.uid;
        result.insert(key, std::move(e));
    }
    return result;
}

} // namespace tavrel
