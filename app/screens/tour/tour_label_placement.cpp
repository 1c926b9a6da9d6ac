#include "app/screens/tour/tour_label_placement.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace tavrel {

namespace {

constexpr int kAnchorGap = 4;
constexpr int kSlideStep = 8;

// Where a label of that size may stand beside the target: right of it, left, below, above. Level
// with the middle or either end of a short target, with the start (near its heading) or the middle
// of a long one; or anywhere along the side.
enum class Reach { ends, sliding };
enum class Around { right, others };

std::vector<QRect> placesBeside(const QRect &target, const QSize &size, Around around, Reach reach)
{
    std::vector<QRect> places;
    const auto along = [&](int start, int length, int extent, auto &&at) {
        const int end = start + std::max(0, length - extent);
        const int middle = start + (length - extent) / 2;
        if (reach == Reach::sliding) {
            for (int p = start; p <= end; p += kSlideStep)
                at(p);
            return;
        }
        // The far end of a long target is too far from what it names.
        if (length > 3 * extent) {
            at(start);
            at(middle);
            return;
        }
        at(middle);
        at(start);
        at(end);
    };
    const auto rightOf = [&](int y) {
        places.emplace_back(QPoint(target.right() + 1 + kAnchorGap, y), size);
    };
    const auto leftOf = [&](int y) {
        places.emplace_back(QPoint(target.left() - kAnchorGap - size.width(), y), size);
    };
    const auto below = [&](int x) {
        places.emplace_back(QPoint(x, target.bottom() + 1 + kAnchorGap), size);
    };
    const auto above = [&](int x) {
        places.emplace_back(QPoint(x, target.top() - kAnchorGap - size.height()), size);
    };
    if (around == Around::right) {
        along(target.top(), target.height(), size.height(), rightOf);
        return places;
    }
    along(target.top(), target.height(), size.height(), leftOf);
    along(target.left(), target.width(), size.width(), below);
    along(target.left(), target.width(), size.width(), above);
    return places;
}

// What a place covers: of the card and the other labels, then of the page's controls.
using Cover = std::pair<qint64, qint64>;

qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect both = a & b;
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

// The first of the places that covers nothing, else the one that covers least.
std::optional<std::pair<QRect, Cover>>
leastCovering(const std::vector<QRect> &places, const QRect &bounds,
              const std::function<Cover(const QRect &)> &cover)
{
    std::optional<std::pair<QRect, Cover>> best;
    for (const QRect &place : places) {
        if (!bounds.contains(place))
            continue;
        const Cover covered = cover(place);
        if (!best || covered < best->second)
            best = {place, covered};
        if (covered == Cover{0, 0})
            break;
    }
    return best;
}

// Where a label may stand inside a large target, in its free space.
std::vector<QRect> placesWithin(const QRect &target, const QSize &size)
{
    std::vector<QRect> places;
    const QRect inner = target.adjusted(kSlideStep, kSlideStep, -kSlideStep, -kSlideStep);
    for (int y = inner.top(); y + size.height() - 1 <= inner.bottom(); y += kSlideStep)
        for (int x = inner.left(); x + size.width() - 1 <= inner.right(); x += kSlideStep)
            places.emplace_back(QPoint(x, y), size);
    return places;
}

} // namespace

QRect placeTourLabel(const QRect &bounds, const QRect &target, const QSize &size,
                     TourLabelSides sides, const std::vector<TourLabelObstacle> &controls,
                     const std::vector<QRect> &taken)
{
    const auto coverOf = [&](const QRect &place, bool within) {
        Cover cover{0, 0};
        for (const QRect &other : taken)
            cover.first += overlap(place, other);
        for (const TourLabelObstacle &control : controls) {
            // Beside, the target's own parts are not in the way; within, they are.
            const bool own = within ? control.holdsTarget : control.relatedToTarget;
            if (!own)
                cover.second += overlap(place, control.area);
        }
        return cover;
    };
    const auto besideCover = [&](const QRect &place) { return coverOf(place, false); };
    const auto isFree = [](const auto &best) { return best && best->second == Cover{0, 0}; };
    std::vector<QRect> places = placesBeside(target, size, Around::right, Reach::ends);
    if (const auto right = leastCovering(places, bounds, besideCover); isFree(right))
        return right->first;
    if (sides == TourLabelSides::any) {
        const auto within = leastCovering(placesWithin(target, size), bounds,
                                          [&](const QRect &place) { return coverOf(place, true); });
        if (isFree(within))
            return within->first;
        const std::vector<QRect> others = placesBeside(target, size, Around::others, Reach::ends);
        if (const auto other = leastCovering(others, bounds, besideCover); isFree(other))
            return other->first;
        places.insert(places.end(), others.begin(), others.end());
    }
    std::vector<QRect> sliding = placesBeside(target, size, Around::right, Reach::sliding);
    if (sides == TourLabelSides::any) {
        const std::vector<QRect> others =
            placesBeside(target, size, Around::others, Reach::sliding);
        sliding.insert(sliding.end(), others.begin(), others.end());
    }
    if (const auto along = leastCovering(sliding, bounds, besideCover); isFree(along))
        return along->first;
    places.insert(places.end(), sliding.begin(), sliding.end());
    const auto least = leastCovering(places, bounds, besideCover);
    return least ? least->first : places.front();
}

} // namespace tavrel
