#pragma once

#include <QImage>

namespace tavrel {

// A soft shadow from the coverage of whatever was drawn into `coverage` (its alpha channel; any
// format, ARGB32 premultiplied is read fastest): blurred with three box blurs per direction,
// close to a Gaussian of the given standard deviation in pixels, and filled with the colour.
// The area outside the image counts as transparent. Time grows with the image's area only,
// not with the deviation. Returns an ARGB32 premultiplied image of the same size.
QImage blurredShadow(QImage coverage, double sigma, unsigned int argb);

} // namespace tavrel
