#pragma once

#include "core/rendering/render_scale.h"

#include <QImage>
#include <QRectF>

#include <optional>

class QPainter;

namespace tavrel {

// Draws the picture as large as fits inside the box, centred, keeping its aspect ratio, sampled
// with the quality (kDefaultImageFilterQuality when none). Nothing for a null picture or an
// empty box.
void drawImageContained(QPainter &painter, const QImage &image, const QRectF &box,
                        std::optional<ImageFilterQuality> quality);

} // namespace tavrel
