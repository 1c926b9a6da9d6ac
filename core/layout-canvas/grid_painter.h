#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>

#include <vector>

class QPainter;

namespace tavrel {

// The editor's grid: a centre cross and hairlines every 4 grid steps (20 slide units) out from
// the centre, as long as both lines of a pair fit.
class GridPainter final
{
public:
    static constexpr double kGridStep = 5.0;
    static constexpr int kStepsBetweenLines = 4;

    explicit GridPainter(double renderScale) : m_renderScale(renderScale) {}

    struct Lines
    {
        // Hairline positions in pixels, nearest to the centre first, in pairs (minus, plus).
        std::vector<double> vertical;
        std::vector<double> horizontal;
    };
    Lines lines(const QSizeF &size) const;

    // Within visible, when given, the same pixels as the whole grid: the lines are cut a little
    // outside it, since the rasteriser clips every line of the whole canvas at some cost.
    void paint(QPainter &painter, const QSizeF &size,
               const std::optional<QRectF> &visible = std::nullopt) const;

private:
    double m_renderScale;
};

} // namespace tavrel
