#pragma once

#include "core/rendering/element_painter.h"
#include "core/rendering/layout_block.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace tavrel {

// Where the canvas marks a block whose text is higher than its box: a small tab inside the box,
// just above the middle of its bottom edge (clear of the resize handle there), in the block's
// unrotated frame, pixels.
QRectF overflowMarkRect(const QRectF &blockRect);

// Marks every block whose text the slide cuts at the box's bottom, and such texts inside groups.
// The open block is left to the view shown in its place. The painter's origin is the canvas
// proper's top-left corner; the context's render scale is the canvas's.
void drawOverflowMarks(QPainter &painter, const LayoutBlockMap &blocks,
                       const ElementRef &openElement, const PaintContext &context,
                       const QColor &color);

} // namespace tavrel
