#include "core/rendering/shadow_blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tavrel {

namespace {

// Box radii whose three passes have a variance closest to sigma squared.
std::array<int, 3> boxRadii(double sigma)
{
    constexpr int passes = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double m = (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower -
                      3.0 * passes) /
                     (-4.0 * lower - 4.0);
    const int lowerCount = static_cast<int>(std::lround(m));
    std::array<int, 3> radii{};
    for (int i = 0; i < passes; ++i)
        radii[static_cast<std::size_t>(i)] = ((i < lowerCount ? lower : upper) - 1) / 2;
    return radii;
}

// One box pass along a line of count values spaced stride apart.
void boxLine(const std::uint8_t *in, std::uint8_t *out, int count, std::ptrdiff_t stride,
             int radius)
{
    const int window = 2 * radius + 1;
    int sum = 0;
    for (int i = 0; i < std::min(radius, count); ++i)
        sum += in[i * stride];
    for (int i = 0; i < count; ++i) {
        const int enter = i + radius;
        const int leave = i - radius - 1;
        if (enter < count)
            sum += in[enter * stride];
        if (leave >= 0)
            sum -= in[leave * stride];
        out[i * stride] = static_cast<std::uint8_t>((sum + window / 2) / window);
    }
}

} // namespace

void gaussianBlurAlpha(QImage &alpha, double sigma)
{
    if (alpha.isNull() || !(sigma > 0.0) || !std::isfinite(sigma))
        return;
    if (alpha.format() != QImage::Format_Alpha8)
        alpha = alpha.convertToFormat(QImage::Format_Alpha8);
    const int width = alpha.width();
    const int height = alpha.height();
    const std::ptrdiff_t stride = alpha.bytesPerLine();
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(std::max(width, height)));
    std::uint8_t *bits = alpha.bits();
    for (int radius : boxRadii(sigma)) {
        if (radius <= 0)
            continue;
        for (int y = 0; y < height; ++y) {
            std::uint8_t *row = bits + y * stride;
            boxLine(row, scratch.data(), width, 1, radius);
            std::copy(scratch.begin(), scratch.begin() + width, row);
        }
        for (int x = 0; x < width; ++x) {
            boxLine(bits + x, scratch.data(), height, stride, radius);
            for (int y = 0; y < height; ++y)
                bits[y * stride + x] = scratch[static_cast<std::size_t>(y)];
        }
    }
}

QImage colorizeAlpha(const QImage &alpha, unsigned int argb)
{
    QImage result(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    const unsigned int a = (argb >> 24) & 0xff;
    const unsigned int r = (argb >> 16) & 0xff;
    const unsigned int g = (argb >> 8) & 0xff;
    const unsigned int b = argb & 0xff;
    for (int y = 0; y < alpha.height(); ++y) {
        const std::uint8_t *in = alpha.constScanLine(y);
        auto *out = reinterpret_cast<std::uint32_t *>(result.scanLine(y));
        for (int x = 0; x < alpha.width(); ++x) {
            const unsigned int coverage = (in[x] * a + 127) / 255;
            out[x] = (coverage << 24) | (((r * coverage + 127) / 255) << 16) |
                     (((g * coverage + 127) / 255) << 8) | ((b * coverage + 127) / 255);
        }
    }
    return result;
}

} // namespace tavrel
