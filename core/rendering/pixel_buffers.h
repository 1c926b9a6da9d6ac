#pragma once

#include <QImage>

namespace tavrel {

// A 32-bit image whose pixels are aligned for huge pages and advised to use them: a fresh image
// as large as an export frame otherwise costs some 30,000 page faults before its first pixel is
// written. Uninitialised; null when there is no memory for it.
QImage allocateLargeImage(int width, int height, QImage::Format format);

// A 32-bit image of the size, in such memory when it is large enough to gain from it.
QImage allocateImage(int width, int height, QImage::Format format);

// A copy of a 32-bit image, in such memory when it is large enough.
QImage copyImage(const QImage &image);

// Whether every pixel of a 32-bit image with alpha in its top byte (ARGB32 and its premultiplied
// form) is opaque.
bool isEveryPixelOpaque(const QImage &image);

} // namespace tavrel
