#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>

namespace tavrel {

// A 32-bit image whose pixels are aligned for huge pages and advised to use them: a fresh image
// as large as an export frame otherwise costs some 30,000 page faults before its first pixel is
// written. Uninitialised; null when there is no memory for it.
QImage allocateLargeImage(int width, int height, QImage::Format format);

// A 32-bit image of the size, in such memory when it is large enough to gain from it.
QImage allocateImage(int width, int height, QImage::Format format);

// A copy of a rectangle of a 32-bit image, in such memory when it is large enough.
QImage copyImage(const QImage &image, const QRect &rect);

// Whether every pixel of a 32-bit image with alpha in its top byte (ARGB32 and its premultiplied
// form) is opaque.
bool isEveryPixelOpaque(const QImage &image);

// The smallest rectangle holding every pixel of 32-bit pixels that is not zero (clear, when
// premultiplied); empty when every pixel is. `bytesPerLine` is the distance between rows.
QRect inkBounds(const std::uint32_t *pixels, const QSize &size, qsizetype bytesPerLine);

// The same for a 32-bit premultiplied image.
QRect inkBounds(const QImage &image);

} // namespace tavrel
