/*
 * Paints the background grid of a canvas: a thicker cross through its middle and thin lines placed
 * symmetrically around it. Line positions are computed for the full canvas size, then filtered and
 * cut to the area being repainted, so a partial repaint puts its lines exactly where a full one
 * does.
 */
#include "core/layout-canvas/grid_painter.h"

#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace tavrel {

namespace {

// A scale so small that the lines would merge stops the grid instead of painting millions.
constexpr int kMaxLinePairs = 10000;

// Works outwards from the middle and stops at the first pair that would leave the extent, so the
// result always has an even count. Extent 100 and distance 20 give 30, 70, 10, 90; the third pair
// (-10, 110) ends the loop. A zero, negative or non-finite distance gives no lines.
std::vector<double> pairsAround(double extent, double distance)
{
    std::vector<double> positions;
    if (!std::isfinite(distance) || distance <= 0.0 || !std::isfinite(extent))
        return positions;
    const double middle = extent / 2.0;
    for (int k = 1; k <= kMaxLinePairs; ++k) {
        const double low = middle - k * distance;
        const double high = middle + k * distance;
        if (low < 0.0 || high > extent)
            break;
        positions.push_back(low);
        positions.push_back(high);
    }
    return positions;
}

} // namespace

GridPainter::Lines GridPainter::lines(const QSizeF &size) const
{
    const double distance = kGridStep * m_renderScale * kStepsBetweenLines;
    return Lines{pairsAround(size.width(), distance), pairsAround(size.height(), distance)};
}

void GridPainter::paint(QPainter &painter, const QSizeF &size,
                        const std::optional<QRectF> &visible) const
{
    const QColor grey(158, 158, 158, 128);
    const double w = size.width();
    const double h = size.height();
    // Where lines are drawn; a line's pixels within visible do not depend on how far it runs
    // beyond it.
    constexpr double kReach = 4.0;
    const QRectF drawn =
        visible ? visible->adjusted(-kReach, -kReach, kReach, kReach) : QRectF(0.0, 0.0, w, h);
    // Line ends stay on the canvas even where the widened area passes its edge.
    const double top = std::max(0.0, drawn.top());
    const double bottom = std::min(h, drawn.bottom());
    const double left = std::max(0.0, drawn.left());
    const double right = std::min(w, drawn.right());
    // Tests the widened area, so a line centred just outside visible still paints the part of its
    // width that reaches in.
    auto vertical = [&](double x) {
        return x >= drawn.left() && x <= drawn.right() && top < bottom;
    };
    auto horizontal = [&](double y) {
        return y >= drawn.top() && y <= drawn.bottom() && left < right;
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(grey, 2.0));
    if (vertical(w / 2.0))
        painter.drawLine(QLineF(w / 2.0, top, w / 2.0, bottom));
    if (horizontal(h / 2.0))
        painter.drawLine(QLineF(left, h / 2.0, right, h / 2.0));

    const Lines all = lines(size);
    // Width 0 is the thinnest line the device draws.
    painter.setPen(QPen(grey, 0.0));
    std::vector<QLineF> segments;
    segments.reserve(all.vertical.size() + all.horizontal.size());
    for (double x : all.vertical) {
        if (vertical(x))
            segments.emplace_back(x, top, x, bottom);
    }
    for (double y : all.horizontal) {
        if (horizontal(y))
            segments.emplace_back(left, y, right, y);
    }
    painter.drawLines(segments.data(), static_cast<int>(segments.size()));
    painter.restore();
}

} // namespace tavrel
