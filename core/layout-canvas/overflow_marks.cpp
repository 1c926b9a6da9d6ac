#include "core/layout-canvas/overflow_marks.h"

#include "core/layout-canvas/canvas_hit_test.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tavrel {

namespace {

constexpr QSizeF kOverflowMarkSize(18.0, 10.0);
// Above the bottom edge by more than the resize handle reaches into the box.
constexpr double kOverflowMarkLift = kResizeHandleSize / 2.0 + 2.0;

} // namespace

QRectF overflowMarkRect(const QRectF &blockRect)
{
    const QRectF rect = blockRect.normalized();
    const double top =
        std::max(rect.top(), rect.bottom() - kOverflowMarkLift - kOverflowMarkSize.height());
    return QRectF(QPointF(rect.center().x() - kOverflowMarkSize.width() / 2.0, top),
                  kOverflowMarkSize);
}

void drawOverflowMarks(QPainter &painter, const LayoutBlockMap &blocks, const PaintContext &context,
                       const QColor &color)
{
    const double scale = context.renderScale.renderScale;
    if (!std::isfinite(scale) || scale <= 0.0)
        return;
    painter.save();
    const QTransform base = painter.transform();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto &entry : blocks) {
        const BlockOnScreen onScreen = BlockOnScreen::of(*entry.value, scale);
        const QRectF &rect = onScreen.rect;
        if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width()) ||
            !std::isfinite(rect.height()) || !std::isfinite(onScreen.rotation) ||
            !textOverflowsBox(*entry.value, context))
            continue;
        painter.setTransform(onScreen.transform() * base, false);
        const QRectF tab = overflowMarkRect(rect);
        painter.setPen(QPen(Qt::white, 1.0));
        painter.setBrush(color);
        painter.drawRoundedRect(tab, 2.0, 2.0);
        // A point downwards: more text below the cut.
        QPainterPath arrow;
        const QPointF middle = tab.center();
        arrow.moveTo(middle.x() - 4.0, middle.y() - 2.0);
        arrow.lineTo(middle.x() + 4.0, middle.y() - 2.0);
        arrow.lineTo(middle.x(), middle.y() + 2.5);
        arrow.closeSubpath();
        painter.fillPath(arrow, Qt::white);
    }
    painter.restore();
}

} // namespace tavrel
