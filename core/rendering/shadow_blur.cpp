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

// Division by the window as a multiplication in 32 bits, so that the loops vectorise; off by
// at most one level for the widest windows.
struct Divider
{
    explicit Divider(int window)
        : factor((std::uint32_t{1} << 16) / static_cast<std::uint32_t>(window) + 1)
        , half(static_cast<std::uint32_t>(window / 2))
    {
    }
    std::uint32_t factor;
    std::uint32_t half;
};

using Plane = std::vector<std::uint8_t>;

// One box pass down the columns of a width x height plane, into out. The sums of a whole row are
// kept at a time, so the pass walks memory in order.
void blurColumns(const Plane &in, Plane &out, int width, int height, int radius,
                 std::vector<std::uint32_t> &sums)
{
    const Divider divide(2 * radius + 1);
    const std::uint32_t factor = divide.factor;
    const std::uint32_t half = divide.half;
    sums.assign(static_cast<std::size_t>(width), half);
    std::uint32_t *sum = sums.data();
    auto rowOf = [&](int y) { return in.data() + static_cast<std::ptrdiff_t>(y) * width; };
    for (int y = 0; y < std::min(radius, height); ++y) {
        const std::uint8_t *row = rowOf(y);
        for (int x = 0; x < width; ++x)
            sum[x] += row[x];
    }
    for (int y = 0; y < height; ++y) {
        if (y + radius < height) {
            const std::uint8_t *row = rowOf(y + radius);
            for (int x = 0; x < width; ++x)
                sum[x] += row[x];
        }
        std::uint8_t *target = out.data() + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x)
            target[x] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (sum[x] * factor) >> 16));
        if (y - radius >= 0) {
            const std::uint8_t *row = rowOf(y - radius);
            for (int x = 0; x < width; ++x)
                sum[x] -= row[x];
        }
    }
}

void transpose(const Plane &in, Plane &out, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *row = in.data() + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x)
            out[static_cast<std::size_t>(x) * static_cast<std::size_t>(height) +
                static_cast<std::size_t>(y)] = row[x];
    }
}

} // namespace

QImage blurredShadow(QImage coverage, double sigma, unsigned int argb)
{
    if (coverage.isNull())
        return {};
    const int width = coverage.width();
    const int height = coverage.height();
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);

    Plane plane(count);
    QImage result = coverage.format() == QImage::Format_ARGB32_Premultiplied
                        ? std::move(coverage)
                        : coverage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const std::uint32_t *>(result.constScanLine(y));
        std::uint8_t *target = plane.data() + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x)
            target[x] = static_cast<std::uint8_t>(line[x] >> 24);
    }

    if (sigma > 0.0 && std::isfinite(sigma)) {
        Plane scratch(count);
        std::vector<std::uint32_t> sums;
        const std::array<int, 3> radii = boxRadii(std::min(sigma, 64.0));
        auto passes = [&](int planeWidth, int planeHeight) {
            for (int radius : radii) {
                if (radius <= 0)
                    continue;
                blurColumns(plane, scratch, planeWidth, planeHeight, radius, sums);
                plane.swap(scratch);
            }
        };
        passes(width, height);
        // Along the rows: the same passes on the transposed plane.
        transpose(plane, scratch, width, height);
        plane.swap(scratch);
        passes(height, width);
        transpose(plane, scratch, height, width);
        plane.swap(scratch);
    }

    // Premultiplied colour for every coverage value, then one lookup per pixel.
    const std::uint32_t a = (argb >> 24) & 0xff;
    const std::uint32_t r = (argb >> 16) & 0xff;
    const std::uint32_t g = (argb >> 8) & 0xff;
    const std::uint32_t b = argb & 0xff;
    std::array<std::uint32_t, 256> colours{};
    for (std::uint32_t c = 0; c < 256; ++c) {
        const std::uint32_t alpha = (c * a + 127) / 255;
        colours[c] = (alpha << 24) | (((r * alpha + 127) / 255) << 16) |
                     (((g * alpha + 127) / 255) << 8) | ((b * alpha + 127) / 255);
    }
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<std::uint32_t *>(result.scanLine(y));
        const std::uint8_t *source = plane.data() + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x)
            line[x] = colours[source[x]];
    }
    return result;
}

} // namespace tavrel
