/*
 * Allocates 32-bit images, in huge-page memory when they are large, and copies or scans their
 * pixels directly. copyImage and allocateImage hand large sizes to allocateLargeImage, whose
 * buffer the QImage owns through freePixels. The routines count four bytes to a pixel without
 * checking the format, so callers must pass 32-bit images.
 */
#include "core/rendering/pixel_buffers.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tavrel {

namespace {

// QImage calls this when the last image sharing the buffer goes away.
void freePixels(void *pixels)
{
    std::free(pixels);
}

} // namespace

QImage allocateLargeImage(int width, int height, QImage::Format format)
{
    constexpr std::size_t kHugePage = 2u * 1024u * 1024u;
    if (width < 1 || height < 1)
        return {};
    const std::size_t bytesPerLine = static_cast<std::size_t>(width) * 4u;
    const std::size_t bytes = bytesPerLine * static_cast<std::size_t>(height);
    // aligned_alloc wants a size that is a multiple of the alignment: 1920 x 1080 takes 8,294,400
    // bytes and is rounded up to four pages, 8,388,608 bytes.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void *pixels = std::aligned_alloc(kHugePage, rounded);
    if (!pixels)
        return {};
#ifdef MADV_HUGEPAGE
    // Only a hint: the memory is usable whether or not the kernel follows it, so the result is not
    // checked.
    madvise(pixels, rounded, MADV_HUGEPAGE);
#endif
    return QImage(static_cast<uchar *>(pixels), width, height, static_cast<qsizetype>(bytesPerLine),
                  format, freePixels, pixels);
}

QImage allocateImage(int width, int height, QImage::Format format)
{
    // Smaller ones would mostly waste the rest of their last huge page.
    constexpr qint64 kLargePixels = 1'000'000;
    // Widened before multiplying, so that large sides do not overflow int.
    if (qint64(width) * height >= kLargePixels)
        return allocateLargeImage(width, height, format);
    return QImage(width, height, format);
}

// The rectangle must lie within the image, as it is not clipped to it. Rows are copied one by one
// because the two images may differ in bytes per line.
QImage copyImage(const QImage &image, const QRect &rect)
{
    if (image.isNull())
        return {};
    QImage copy = allocateImage(rect.width(), rect.height(), image.format());
    if (copy.isNull())
        return {};
    const std::size_t rowBytes = static_cast<std::size_t>(rect.width()) * 4u;
    for (int y = 0; y < rect.height(); ++y)
        std::memcpy(copy.scanLine(y), image.constScanLine(rect.y() + y) + rect.x() * 4, rowBytes);
    return copy;
}

// Two pixels at a time, as the build does not vectorise this by itself.
bool isEveryPixelOpaque(const QImage &image)
{
    const uchar *const bits = image.constBits();
    const int width = image.width();
    const int pairs = width / 2;
    constexpr std::uint64_t kAlphas = 0xff000000ff000000u;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = bits + y * image.bytesPerLine();
        // Gathers the row with AND, so a single alpha below 255 leaves a cleared bit in one of the
        // two top bytes; the test comes once per row.
        std::uint64_t alphas = kAlphas;
        for (int i = 0; i < pairs; ++i) {
            std::uint64_t two;
            std::memcpy(&two, line + 8 * i, sizeof two);
            alphas &= two;
        }
        if (width % 2 != 0) {
            std::uint32_t last;
            std::memcpy(&last, line + 4 * (width - 1), sizeof last);
            // The odd last pixel fills only the lower half; the ones above it leave the other
            // half's alpha unchanged.
            alphas &= 0xffffffff00000000u | last;
        }
        if ((alphas & kAlphas) != kAlphas)
            return false;
    }
    return true;
}

QRect inkBounds(const std::uint32_t *pixels, const QSize &size, qsizetype bytesPerLine)
{
    const int width = size.width();
    int top = size.height();
    int bottom = -1;
    int left = width;
    int right = -1;
    for (int y = 0; y < size.height(); ++y) {
        const auto *row = reinterpret_cast<const std::uint32_t *>(
            reinterpret_cast<const uchar *>(pixels) + y * bytesPerLine);
        int first = 0;
        while (first < width && row[first] == 0u)
            ++first;
        if (first == width)
            continue;
        int last = width - 1;
        // Needs no bound, since row[first] is known not to be zero.
        while (row[last] == 0u)
            --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    // QRect takes both corners as included: columns 2 to 4 give a width of 3.
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect inkBounds(const QImage &image)
{
    return inkBounds(reinterpret_cast<const std::uint32_t *>(image.constBits()), image.size(),
                     image.bytesPerLine());
}

} // namespace tavrel
