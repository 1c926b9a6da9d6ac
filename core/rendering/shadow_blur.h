#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <cstdint>
#include <vector>

namespace tavrel {

// The blurred coverage of a shadow, one byte per pixel.
struct ShadowMask
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;
};

// Blurs the alpha channel of whatever was drawn into `coverage` (ARGB32 premultiplied is read
// fastest) with three box blurs per direction, close to a Gaussian of the given standard
// deviation in pixels. The area outside the image counts as transparent. Time grows with the
// image's area only, not with the deviation.
ShadowMask blurCoverage(const QImage &coverage, double sigma);

// The mask filled with the colour and resampled (bilinear) onto the device pixels of `target`,
// the rectangle the mask covers in device coordinates; only the device pixels within `bounds`
// are produced, so a wide blur costs no more than the device it lands on. The result's top-left
// pixel is at `origin`, the whole device pixel at or above and left of the target's corner (or
// the corner of `bounds`, whichever lies further in). Drawing it
// unscaled avoids Qt's transformed drawing, which hands small pictures to its thread pool.
// The image is written into `buffer`, which it does not own: it is valid while the buffer is
// neither changed nor destroyed (reusing one buffer spares the fresh pages of a large image).
QImage colorizeShadowOnto(const ShadowMask &mask, unsigned int argb, const QRectF &target,
                          const QRect &bounds, QPoint *origin, std::vector<std::uint32_t> &buffer);

// The same for any affine placement: `maskToDevice` maps mask pixel coordinates (0 to width, 0 to
// height) onto the device; only the device pixels within `bounds` are produced.
QImage colorizeShadowTransformed(const ShadowMask &mask, unsigned int argb,
                                 const QTransform &maskToDevice, const QRect &bounds,
                                 QPoint *origin, std::vector<std::uint32_t> &buffer);

} // namespace tavrel
