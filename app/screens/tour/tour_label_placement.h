#pragma once

#include <QRect>
#include <QSize>

#include <vector>

namespace tavrel {

// The sides a tour label may take beside its target.
enum class TourLabelSides { any, rightOnly };

// A control on the page a label keeps clear of. Beside the target, the target's widgets, their
// parts and what holds them are not in the way; inside it, only what holds them is not.
struct TourLabelObstacle
{
    QRect area;
    bool relatedToTarget = false;
    bool holdsTarget = false;
};

// Where a label of that size stands for a target, inside bounds: right of the target, level with
// its start, middle or end, where that covers nothing; else in the target's own free space (a
// list's empty part); else on another side; else anywhere along a side where that covers
// nothing; else beside it where that covers least. The card and the labels already placed
// (taken) weigh before the page's controls.
QRect placeTourLabel(const QRect &bounds, const QRect &target, const QSize &size,
                     TourLabelSides sides, const std::vector<TourLabelObstacle> &controls,
                     const std::vector<QRect> &taken);

} // namespace tavrel
