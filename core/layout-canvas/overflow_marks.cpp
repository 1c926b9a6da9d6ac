#include "core/layout-canvas/overflow_marks.h"

#include "core/layout-canvas/canvas_hit_test.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>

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

namespace {

bool overflowRectIsFinite(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

void drawOverflowMark(QPainter &painter, const QRectF &rect, const QColor &color)
{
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

// The block, and the children of a group where the renderer places them, in the frame that
// `outer` maps onto the painter's (pixels).
void markBlock(QPainter &painter, const LayoutBlock &block, const QTransform &outer,
               const PaintContext &context, const QColor &color)
{
    const double scale = context.renderScale.renderScale;
    const BlockOnScreen onScreen = BlockOnScreen::of(block, scale);
    if (!overflowRectIsFinite(onScreen.rect) || !std::isfinite(onScreen.rotation))
        return;
    const QTransform frame = onScreen.transform() * outer;
    if (textOverflowsBox(block, context)) {
        painter.setTransform(frame, false);
        drawOverflowMark(painter, onScreen.rect, color);
    }
    const auto *group = block.child ? block.child->as<MultiChildCanvasItem>() : nullptr;
    if (!group)
        return;
    // As the renderer stacks a group's children: inset by the view's and the group's paddings,
    // each a padding further in and narrower by twice the paddings.
    const EdgeInsets &p = group->elementPadding;
    const QRectF box(QPointF(), QSizeF(block.width, block.height));
    const QRectF inner = p.deflate(block.child->padding().deflate(box));
    // The children's places are in the group's frame, whose origin is the block's corner.
    const QTransform groupFrame =
        QTransform::fromTranslate(onScreen.rect.x(), onScreen.rect.y()) * frame;
    for (const LayoutBlock &child : group->blocks) {
        LayoutBlock placed = child;
        placed.xPos = inner.x() + child.xPos + p.left;
        placed.yPos = inner.y() + child.yPos + p.top;
        placed.width = child.width - 2.0 * (p.left + p.right);
        placed.height = child.height - 2.0 * (p.top + p.bottom);
        markBlock(painter, placed, groupFrame, context, color);
    }
}

} // namespace

void drawOverflowMarks(QPainter &painter, const LayoutBlockMap &blocks,
                       const ElementRef &openElement, const PaintContext &context,
                       const QColor &color)
{
    const double scale = context.renderScale.renderScale;
    if (!std::isfinite(scale) || scale <= 0.0)
        return;
    painter.save();
    const QTransform base = painter.transform();
    painter.setRenderHint(QPainter::Antialiasing);
    // A repaint of a part of the canvas (a drag's frame) asks nothing of the blocks elsewhere.
    const std::optional<QRectF> visible =
        painter.hasClipping() ? std::optional<QRectF>(painter.clipBoundingRect()) : std::nullopt;
    for (const auto &entry : blocks) {
        if (entry.key == openElement)
            continue;
        if (visible) {
            const BlockOnScreen onScreen = BlockOnScreen::of(*entry.value, scale);
            if (overflowRectIsFinite(onScreen.rect) &&
                !onScreen.transform().mapRect(onScreen.rect).intersects(*visible))
                continue;
        }
        markBlock(painter, *entry.value, base, context, color);
    }
    painter.restore();
}

} // namespace tavrel
