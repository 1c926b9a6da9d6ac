#pragma once

#include "core/rendering/render_scale.h"

#include <QImage>
#include <QRectF>

#include <cstddef>
#include <optional>

class QPainter;

namespace tavrel {

// Draws the picture as large as fits inside the box, centred, keeping its aspect ratio, sampled
// with the quality (kDefaultImageFilterQuality when none). Nothing for a null picture or an
// empty box.
void drawImageContained(QPainter &painter, const QImage &image, const QRectF &box,
                        std::optional<ImageFilterQuality> quality);

// The bytes held by the shrunk copies of large pictures kept for repeated paints; bounded by a
// budget of 128 MB (one copy larger than that is still kept).
std::size_t shrunkPictureBytes();

} // namespace tavrel
