#include "core/layout-canvas/grid_painter.h"

#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace tavrel {

namespace {

// A scale so small that the lines would merge stops the grid instead of painting millions.
constexpr int kMaxLinePairs = 10000;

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

void GridPainter::paint(QPainter &painter, const QSizeF &size) const
{
    const QColor grey(158, 158, 158, 128);
    const double w = size.width();
    const double h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(grey, 2.0));
    painter.drawLine(QLineF(w / 2.0, 0.0, w / 2.0, h));
    painter.drawLine(QLineF(0.0, h / 2.0, w, h / 2.0));

    const Lines all = lines(size);
    // Width 0 is the thinnest line the device draws.
    painter.setPen(QPen(grey, 0.0));
    std::vector<QLineF> segments;
    segments.reserve(all.vertical.size() + all.horizontal.size());
    for (double x : all.vertical)
        segments.emplace_back(x, 0.0, x, h);
    for (double y : all.horizontal)
        segments.emplace_back(0.0, y, w, y);
    painter.drawLines(segments.data(), static_cast<int>(segments.size()));
    painter.restore();
}

} // namespace tavrel
