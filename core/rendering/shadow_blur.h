#pragma once

#include <QImage>

namespace tavrel {

// Blurs an 8-bit alpha image in place with three box blurs per direction, close to a Gaussian
// of the given standard deviation in pixels; the area outside the image counts as transparent.
// Time grows with the image's area only, not with the deviation.
void gaussianBlurAlpha(QImage &alpha, double sigma);

// An ARGB32 premultiplied image of the colour with the alpha image as its coverage.
QImage colorizeAlpha(const QImage &alpha, unsigned int argb);

} // namespace tavrel
