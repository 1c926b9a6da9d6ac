/*
 * Turns painted coverage, such as text, into blurred, coloured shadow images and keeps results for
 * later paints. The alpha channel becomes a one-byte plane that three box passes down the columns
 * and three along the rows blur into a ShadowMask. The mask is then tinted and resampled into
 * premultiplied ARGB32 pixels, either onto an upright target rectangle or through a transform. One
 * cache holds blurred masks and the other holds tinted shadows at their place. Both look up and
 * evict under a mutex and drop entries from the back of their list once over their byte budget.
 */
#include "core/rendering/shadow_blur.h"

#include "core/rendering/pixel_buffers.h"
#include "core/rendering/text_layout.h"

#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace tavrel {

namespace {

// Box radii whose three passes have a variance closest to sigma squared.
std::array<int, 3> boxRadii(double sigma)
{
    constexpr int passes = 3;
    // A box of width w has the variance (w * w - 1) / 12, so three equal boxes reach sigma squared
    // at this width. It is seldom an odd whole number, so the passes are shared between the odd
    // widths on either side of it.
    const double ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    // Only an odd window has a centre pixel; an even one would shift the shadow by half a pixel.
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double m =
        (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) /
        (-4.0 * lower - 4.0);
    // The number of passes that take the narrower window. For sigma 2.5 the widths are 5 and 7 and
    // m is 2.875, so all three passes get radius 2, a variance of 6 against the wanted 6.25. For
    // sigma 10 the widths are 19 and 21 and the radii come out as 9, 9 and 10.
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
    // For a window of 3 the factor is 21846 and half is 1. A sum of 765 (three full pixels) gives
    // 766 * 21846 >> 16 = 255, so full coverage stays full.
    explicit Divider(int window)
        : factor((std::uint32_t{1} << 16) / static_cast<std::uint32_t>(window) + 1),
          half(static_cast<std::uint32_t>(window / 2))
    {}
    std::uint32_t factor;
    // Added once to a running sum so that the truncating shift rounds to nearest.
    std::uint32_t half;
};

using Plane = std::vector<std::uint8_t>;

// One box pass down the columns of a width x height plane, into out. The sums of a whole row are
// kept at a time, so the pass walks memory in order.
void blurColumns(const Plane &in, Plane &out, int width, int height, int radius,
                 std::vector<std::uint32_t> &sums)
{
    // The in and out planes must be different buffers: row y - radius is read again, to be
    // subtracted, after the target row of the same index has been written.
    const Divider divide(2 * radius + 1);
    const std::uint32_t factor = divide.factor;
    const std::uint32_t half = divide.half;
    // Starting from half instead of zero builds the rounding into every later division. The reset
    // is needed per pass, as the sums are reused for planes of another width.
    sums.assign(static_cast<std::size_t>(width), half);
    std::uint32_t *sum = sums.data();
    auto rowOf = [&](int y) { return in.data() + static_cast<std::ptrdiff_t>(y) * width; };
    // Loads the rows below the first one's centre except the last, which the main loop adds
    // itself. At y = 0 the window then covers rows 0 to radius.
    for (int y = 0; y < std::min(radius, height); ++y) {
        const std::uint8_t *row = rowOf(y);
        for (int x = 0; x < width; ++x)
            sum[x] += row[x];
    }
    for (int y = 0; y < height; ++y) {
        // Rows beyond the plane add nothing while the divisor stays the full window, so coverage
        // fades towards the edges as if clear pixels lay outside.
        if (y + radius < height) {
            const std::uint8_t *row = rowOf(y + radius);
            for (int x = 0; x < width; ++x)
                sum[x] += row[x];
        }
        std::uint8_t *target = out.data() + static_cast<std::ptrdiff_t>(y) * width;
        // The factor is rounded up, so the cap keeps a full window from ever wrapping round in the
        // byte.
        for (int x = 0; x < width; ++x)
            target[x] =
                static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (sum[x] * factor) >> 16));
        // The oldest row leaves only after the target is written, which keeps the window at 2 *
        // radius + 1 rows, centred on y.
        if (y - radius >= 0) {
            const std::uint8_t *row = rowOf(y - radius);
            for (int x = 0; x < width; ++x)
                sum[x] -= row[x];
        }
    }
}

void transpose(const Plane &in, Plane &out, int width, int height)
{
    // The out plane is height wide and width high, so a caller has to swap the two measures for
    // whatever it does next with it.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *row = in.data() + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x)
            out[static_cast<std::size_t>(x) * static_cast<std::size_t>(height) +
                static_cast<std::size_t>(y)] = row[x];
    }
}

// The alpha channel of the image, one byte per pixel.
Plane alphaPlane(const QImage &coverage)
{
    // Both the cast to 32-bit pixels and the shift by 24 below rely on this layout, where alpha is
    // the top byte of each pixel.
    const QImage pixels = coverage.format() == QImage::Format_ARGB32_Premultiplied
                              ? coverage
                              : coverage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = pixels.width();
    const int height = pixels.height();
    Plane plane(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const std::uint32_t *>(pixels.constScanLine(y));
        std::uint8_t *target = plane.data() + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x)
            target[x] = static_cast<std::uint8_t>(line[x] >> 24);
    }
    return plane;
}

ShadowMask blurPlane(Plane plane, int width, int height, double sigma)
{
    ShadowMask mask;
    const std::size_t count = plane.size();
    // A sigma of zero, below zero or not finite skips the blur, and the mask is then the plain
    // coverage.
    if (sigma > 0.0 && std::isfinite(sigma)) {
        Plane scratch(count);
        std::vector<std::uint32_t> sums;
        // The cap at 64 gives radii of 63, 63 and 64, so the widest window is 129 and a sum times
        // its factor stays far inside 32 bits.
        const std::array<int, 3> radii = boxRadii(std::min(sigma, 64.0));
        auto passes = [&](int planeWidth, int planeHeight) {
            for (int radius : radii) {
                // A radius of 0 is a window of one pixel, which changes nothing. Small sigmas end
                // here for all three passes: 0.5 gives the radii 0, 0 and 0.
                if (radius <= 0)
                    continue;
                blurColumns(plane, scratch, planeWidth, planeHeight, radius, sums);
                // Puts the newest result back into plane, so each pass reads the one before it and
                // the code after the loop need not know how many passes ran.
                plane.swap(scratch);
            }
        };
        passes(width, height);
        // Along the rows: the same passes on the transposed plane.
        transpose(plane, scratch, width, height);
        plane.swap(scratch);
        // Width and height change places because the plane is transposed here; the second
        // transpose restores the row order the mask is read in.
        passes(height, width);
        transpose(plane, scratch, height, width);
        plane.swap(scratch);
    }
    // The mask is as large as the coverage it came from. Blur that would reach past the edge is
    // cut, so the coverage needs a clear margin wide enough for the shadow to spread.
    mask.width = width;
    mask.height = height;
    mask.alpha = std::move(plane);
    return mask;
}

} // namespace

ShadowMask blurCoverage(const QImage &coverage, double sigma)
{
    if (coverage.isNull())
        return {};
    return blurPlane(alphaPlane(coverage), coverage.width(), coverage.height(), sigma);
}

bool BlurredMaskCache::Key::operator==(const Key &other) const
{
    const Coverage &a = coverage;
    const Coverage &b = other.coverage;
    // The hash leaves out the text, so equal hashes are common for different texts and the text
    // comparison decides. Coordinates are compared one by one, as QRectF's own equality accepts
    // nearly equal values. The same text object is settled by pointer before the contents are
    // compared, and a key without text equals nothing.
    return hash == other.hash && sigma == other.sigma && a.origin.x() == b.origin.x() &&
           a.origin.y() == b.origin.y() && a.region.x() == b.region.x() &&
           a.region.y() == b.region.y() && a.region.width() == b.region.width() &&
           a.region.height() == b.region.height() && a.resolution == b.resolution && a.text &&
           b.text && (a.text == b.text || *a.text == *b.text);
}

std::shared_ptr<const ShadowMask> BlurredMaskCache::get(const Coverage &coverage, double sigma,
                                                        const std::function<QImage()> &paint)
{
    // With no budget, or no text to tell one coverage from another, nothing is looked up or kept
    // and the lock is never taken.
    if (m_budgetBytes == 0 || !coverage.text)
        return std::make_shared<const ShadowMask>(blurCoverage(paint(), sigma));
    const QRectF &region = coverage.region;
    const Key key{coverage, sigma,
                  qHashMulti(0, coverage.origin.x(), coverage.origin.y(), region.x(), region.y(),
                             region.width(), region.height(), coverage.resolution, sigma)};
    using Kept = std::optional<std::shared_ptr<const ShadowMask>>;
    std::unique_lock lock(m_mutex);
    // Drawn and blurred outside the lock: the other threads go on painting meanwhile.
    return m_making
        .get(
            lock, key,
            [&]() -> Kept {
                if (const Entry *kept = raiseKept(m_entries, key))
                    return kept->blurred;
                return std::nullopt;
            },
            [&] { return std::make_shared<const ShadowMask>(blurCoverage(paint(), sigma)); },
            [&](std::shared_ptr<const ShadowMask> blurred) -> Kept {
                const std::size_t size = blurred->alpha.size();
                // A mask larger than the whole budget is handed out but not stored, as it would
                // push out every other entry and then itself.
                if (size > m_budgetBytes)
                    return blurred;
                m_entries.push_front(Entry{key, blurred});
                m_bytes += size;
                // The newest entry fits the budget alone, so the loop stops before reaching it.
                // With a budget of 100 bytes, adding 50 to a kept 60 makes 110 and drops the 60. A
                // dropped mask lives on for callers that still hold its shared pointer.
                while (m_bytes > m_budgetBytes) {
                    m_bytes -= m_entries.back().blurred->alpha.size();
                    m_entries.pop_back();
                }
                return blurred;
            })
        .value();
}

std::size_t BlurredMaskCache::count() const
{
    const std::lock_guard lock(m_mutex);
    return m_entries.size();
}

QImage colorizeShadowOnto(const ShadowMask &mask, unsigned int argb, const QRectF &target,
                          const QRect &bounds, QPoint *origin, std::vector<std::uint32_t> &buffer)
{
    // The negated comparisons also turn away a size that is not a number, which a plain <= 0.0
    // test would let through. On this and the later empty return, origin is left untouched.
    if (mask.width <= 0 || mask.height <= 0 || !(target.width() > 0.0) ||
        !(target.height() > 0.0) || !std::isfinite(target.left()) || !std::isfinite(target.top()) ||
        !std::isfinite(target.right()) || !std::isfinite(target.bottom()) || bounds.isEmpty())
        return {};
    // Clamped as doubles first: a target far outside the device must not overflow an int.
    auto within = [](double value, int low, int high) {
        return static_cast<int>(
            std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
    };
    // Computed from the width because QRect::right() is one less than the edge that is meant here.
    const int boundsRight = bounds.x() + bounds.width();
    const int boundsBottom = bounds.y() + bounds.height();
    // Rounds outwards so that partly covered edge pixels are included: a target from 10.3 to 30.3
    // starts at 10 and is 31 - 10 = 21 pixels wide.
    const int left = within(std::floor(target.left()), bounds.x(), boundsRight);
    const int top = within(std::floor(target.top()), bounds.y(), boundsBottom);
    const int width = within(std::ceil(target.right()), bounds.x(), boundsRight) - left;
    const int height = within(std::ceil(target.bottom()), bounds.y(), boundsBottom) - top;
    if (width <= 0 || height <= 0)
        return {};
    // The old contents need no clearing, since the loop at the end writes every pixel.
    buffer.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The image only wraps the buffer and owns no pixels, so it is valid until the caller resizes,
    // reuses or destroys the buffer.
    QImage result(reinterpret_cast<uchar *>(buffer.data()), width, height,
                  static_cast<qsizetype>(width) * 4, QImage::Format_ARGB32_Premultiplied);
    if (origin)
        *origin = QPoint(left, top);

    // Where each device pixel's centre falls in the mask, as a cell and an 8-bit weight; cells
    // outside the mask read as transparent.
    struct Sample
    {
        int first;
        std::uint32_t weight;
    };
    auto samples = [](int count, int start, double from, double step) {
        std::vector<Sample> cells(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            // The halves move between pixel edges and pixel centres. A 10-cell mask on a 20-pixel
            // target starting at 0 has step 0.5, so pixel 0 falls at -0.25: cell -1 with weight
            // 192, that is a quarter of the clear cell outside and three quarters of cell 0.
            const double position = (start + i + 0.5 - from) * step - 0.5;
            const double cell = std::floor(position);
            cells[static_cast<std::size_t>(i)] = {
                static_cast<int>(cell),
                static_cast<std::uint32_t>(std::lround((position - cell) * 256.0))};
        }
        return cells;
    };
    const std::vector<Sample> columns =
        samples(width, left, target.left(), mask.width / target.width());
    const std::vector<Sample> rows =
        samples(height, top, target.top(), mask.height / target.height());

    // The mask with a transparent border two cells wide, so that no sample reads outside it.
    const int paddedWidth = mask.width + 4;
    std::vector<std::uint8_t> padded(static_cast<std::size_t>(paddedWidth) *
                                     static_cast<std::size_t>(mask.height + 4));
    for (int y = 0; y < mask.height; ++y)
        std::copy_n(mask.alpha.data() + static_cast<std::ptrdiff_t>(y) * mask.width, mask.width,
                    padded.data() + static_cast<std::ptrdiff_t>(y + 2) * paddedWidth + 2);
    std::vector<int> firstColumns(static_cast<std::size_t>(width));
    std::vector<std::uint16_t> rightWeights(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        const Sample &c = columns[static_cast<std::size_t>(x)];
        // The clamp lets both the cell and its right neighbour land in the padded row. At either
        // extreme the pair lies wholly in the two clear border cells, so far-off samples read as
        // 0.
        firstColumns[static_cast<std::size_t>(x)] = std::clamp(c.first, -2, mask.width) + 2;
        rightWeights[static_cast<std::size_t>(x)] = static_cast<std::uint16_t>(c.weight);
    }
    // A mask row resampled across, as 8.8 fixed point.
    auto across = [&](int y, std::vector<std::uint16_t> &out) {
        const std::uint8_t *row =
            padded.data() +
            static_cast<std::ptrdiff_t>(std::clamp(y, -2, mask.height + 1) + 2) * paddedWidth;
        for (int x = 0; x < width; ++x) {
            const int first = firstColumns[static_cast<std::size_t>(x)];
            const std::uint32_t weight = rightWeights[static_cast<std::size_t>(x)];
            // The two weights add up to 256, so the largest result is 255 * 256 = 65280 and fits
            // 16 bits.
            out[static_cast<std::size_t>(x)] =
                static_cast<std::uint16_t>(row[first] * (256 - weight) + row[first + 1] * weight);
        }
    };
    std::vector<std::uint16_t> upper(static_cast<std::size_t>(width));
    std::vector<std::uint16_t> lower(static_cast<std::size_t>(width));
    // A value no sampled row can have, so the first device row always fills both buffers.
    int upperRow = std::numeric_limits<int>::min();
    int lowerRow = std::numeric_limits<int>::min();

    // The colour premultiplied by each coverage value in 8.8 fixed point, 16 bits wide all
    // through, so that the loop below vectorises well.
    const std::uint32_t alpha = (argb >> 24) & 0xff;
    auto premultiplied = [&](int shift) {
        return static_cast<std::uint16_t>(std::lround(((argb >> shift) & 0xff) * alpha / 255.0));
    };
    const std::uint16_t a = static_cast<std::uint16_t>(alpha);
    const std::uint16_t r = premultiplied(16);
    const std::uint16_t g = premultiplied(8);
    const std::uint16_t b = premultiplied(0);
    for (int y = 0; y < height; ++y) {
        const Sample &row = rows[static_cast<std::size_t>(y)];
        // Enlarged masks map several device rows to the same pair of mask rows. At twice the
        // height the first cells are -1, 0, 0, 1: the second row moves lower into upper and
        // resamples one new row, and the third resamples none.
        if (upperRow != row.first) {
            if (lowerRow == row.first)
                upper.swap(lower);
            else
                across(row.first, upper);
            upperRow = row.first;
            across(row.first + 1, lower);
            lowerRow = row.first + 1;
        }
        std::uint32_t *line = buffer.data() + static_cast<std::ptrdiff_t>(y) * width;
        const std::uint16_t down = static_cast<std::uint16_t>(row.weight);
        const std::uint16_t up = static_cast<std::uint16_t>(256 - row.weight);
        const std::uint16_t *above = upper.data();
        const std::uint16_t *beneath = lower.data();
        for (int x = 0; x < width; ++x) {
            // Coverage 0 to 255, then each premultiplied channel as coverage x channel / 255.
            // Every product fits 16 bits.
            const std::uint16_t blended = static_cast<std::uint16_t>(
                static_cast<std::uint16_t>((above[x] >> 8) * up) +
                static_cast<std::uint16_t>((beneath[x] >> 8) * down) + 128);
            // With 128 added before the shift the sum is at most 255 * 256 + 128 = 65408, so it
            // rounds without overflowing 16 bits.
            const std::uint16_t value = blended >> 8;
            // Stretches 0 to 255 onto 0 to 256 so that the shift by 8 can stand in for a division
            // by 255. Full coverage becomes 256 and returns the colour exactly; coverage 128
            // becomes 129, which with an alpha of 200 gives 25800 >> 8 = 100.
            const std::uint16_t scaled = static_cast<std::uint16_t>(value + (value >> 7));
            const std::uint32_t pa = static_cast<std::uint16_t>(scaled * a) >> 8;
            const std::uint32_t pr = static_cast<std::uint16_t>(scaled * r) >> 8;
            const std::uint32_t pg = static_cast<std::uint16_t>(scaled * g) >> 8;
            const std::uint32_t pb = static_cast<std::uint16_t>(scaled * b) >> 8;
            line[x] = (pa << 24) | (pr << 16) | (pg << 8) | pb;
        }
    }
    return result;
}

QImage colorizeShadowTransformed(const ShadowMask &mask, unsigned int argb,
                                 const QTransform &maskToDevice, const QRect &bounds,
                                 QPoint *origin, std::vector<std::uint32_t> &buffer)
{
    bool invertible = false;
    // The loop walks device pixels and looks up the mask, so it needs the inverse. A transform
    // that flattens the mask to a line or a point has none and draws nothing.
    const QTransform deviceToMask = maskToDevice.inverted(&invertible);
    // Cut to the bounds before rounding: a placement far outside the device must not overflow.
    const QRectF mapped = maskToDevice.mapRect(QRectF(0, 0, mask.width, mask.height));
    if (!invertible || mask.width <= 0 || mask.height <= 0 || !std::isfinite(mapped.left()) ||
        !std::isfinite(mapped.top()) || !std::isfinite(mapped.right()) ||
        !std::isfinite(mapped.bottom()))
        return {};
    // toAlignedRect rounds outwards, so the second cut guarantees that the box stays inside the
    // bounds.
    const QRect box = mapped.intersected(QRectF(bounds)).toAlignedRect() & bounds;
    if (box.isEmpty())
        return {};
    const int width = box.width();
    const int height = box.height();
    // Cleared because the loop skips pixels that miss the mask, such as the corners of the box
    // around a turned one, and those must stay transparent. The returned image wraps this buffer
    // and depends on it staying alive and unchanged.
    buffer.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    QImage result(reinterpret_cast<uchar *>(buffer.data()), width, height,
                  static_cast<qsizetype>(width) * 4, QImage::Format_ARGB32_Premultiplied);
    if (origin)
        *origin = box.topLeft();

    // Cells outside the mask count as clear, which gives its borders a soft edge.
    auto at = [&mask](int x, int y) -> std::uint32_t {
        if (x < 0 || y < 0 || x >= mask.width || y >= mask.height)
            return 0;
        return mask.alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(mask.width) +
                          static_cast<std::size_t>(x)];
    };
    // QColor serves here only to split the already premultiplied value into its channels.
    const QColor premultiplied = QColor::fromRgba(qPremultiply(argb));
    const std::uint32_t a = static_cast<std::uint32_t>(premultiplied.alpha());
    const std::uint32_t r = static_cast<std::uint32_t>(premultiplied.red());
    const std::uint32_t g = static_cast<std::uint32_t>(premultiplied.green());
    const std::uint32_t b = static_cast<std::uint32_t>(premultiplied.blue());
    for (int y = 0; y < height; ++y) {
        std::uint32_t *line = buffer.data() + static_cast<std::ptrdiff_t>(y) * width;
        // Mask coordinates of the pixel centres along the row, stepped one pixel at a time.
        const QPointF start = deviceToMask.map(QPointF(box.x() + 0.5, box.y() + y + 0.5));
        // One pixel to the right adds m11 to x and m12 to y in the mask. The step is constant only
        // for an affine transform, which maskToDevice therefore has to be.
        const double stepX = deviceToMask.m11();
        const double stepY = deviceToMask.m12();
        for (int x = 0; x < width; ++x) {
            const double mx = start.x() + stepX * x - 0.5;
            const double my = start.y() + stepY * x - 0.5;
            // Beyond these limits all four neighbouring cells are clear. Testing before the
            // conversion to int also keeps distant coordinates out of it.
            if (mx < -1.0 || my < -1.0 || mx >= mask.width || my >= mask.height)
                continue;
            const int cx = static_cast<int>(std::floor(mx));
            const int cy = static_cast<int>(std::floor(my));
            const auto wx = static_cast<std::uint32_t>((mx - cx) * 256.0);
            const auto wy = static_cast<std::uint32_t>((my - cy) * 256.0);
            const std::uint32_t top = at(cx, cy) * (256 - wx) + at(cx + 1, cy) * wx;
            const std::uint32_t bottom = at(cx, cy + 1) * (256 - wx) + at(cx + 1, cy + 1) * wx;
            // Each direction carries weights that add up to 256, so the sum is scaled by 65536,
            // and 32768 is the half that rounds it.
            const std::uint32_t value =
                std::min<std::uint32_t>((top * (256 - wy) + bottom * wy + 32768) >> 16, 255);
            const std::uint32_t scaled = value + (value >> 7);
            line[x] = (((scaled * a) >> 8) << 24) | (((scaled * r) >> 8) << 16) |
                      (((scaled * g) >> 8) << 8) | ((scaled * b) >> 8);
        }
    }
    return result;
}

PlacedShadowCache::Placement PlacedShadowCache::onto(const QRectF &target, const QRect &bounds)
{
    // The flag keeps a rectangle from ever matching a transform with the same six numbers. The
    // bounds belong to the placement because the image is cut at them.
    return Placement{
        false, {target.x(), target.y(), target.width(), target.height(), 0.0, 0.0}, bounds};
}

PlacedShadowCache::Placement PlacedShadowCache::transformed(const QTransform &maskToDevice,
                                                            const QRect &bounds)
{
    return Placement{true,
                     {maskToDevice.m11(), maskToDevice.m12(), maskToDevice.m21(),
                      maskToDevice.m22(), maskToDevice.dx(), maskToDevice.dy()},
                     bounds};
}

bool PlacedShadowCache::Key::operator==(const Key &other) const
{
    // The mask's bytes are compared last, after the cheap fields, so a hash collision costs time
    // but cannot return another mask's shadow. Both alpha pointers must point to live data.
    return hash == other.hash && width == other.width && height == other.height &&
           argb == other.argb && placement == other.placement && *alpha == *other.alpha;
}

QImage PlacedShadowCache::get(const ShadowMask &mask, unsigned int argb, const Placement &placement,
                              QPoint *origin, const std::function<QImage(QPoint *)> &make)
{
    if (m_budgetBytes == 0)
        return make(origin);
    // The hash takes in the size, the colour and the mask's bytes, not the placement, which the
    // key comparison checks. For the lookup the key merely points at the caller's mask instead of
    // copying it.
    const Key key{qHashBits(mask.alpha.data(), mask.alpha.size(),
                            qHashMulti(0, mask.width, mask.height, argb)),
                  mask.width,
                  mask.height,
                  &mask.alpha,
                  argb,
                  placement};
    std::unique_lock lock(m_mutex);
    // Made outside the lock: the other threads go on painting meanwhile.
    Made made = m_making
                    .get(
                        lock, key,
                        [&]() -> std::optional<Made> {
                            if (const Entry *kept = raiseKept(m_entries, key))
                                return Made{kept->image, kept->origin};
                            return std::nullopt;
                        },
                        [&] {
                            Made shadow;
                            shadow.image = make(&shadow.origin);
                            const std::size_t size =
                                std::size_t(shadow.image.sizeInBytes()) + mask.alpha.size();
                            // The budget is tested with the uncropped image plus the mask copy an
                            // entry needs. A shadow turned away here still goes to the caller, in
                            // the caller's own buffer.
                            if (shadow.image.isNull() || size > m_budgetBytes)
                                return shadow;
                            // The made image lives in the caller's buffer. What it leaves clear
                            // around the shadow is not kept: drawn over the frame, clear pixels
                            // change nothing.
                            const QRect ink = inkBounds(shadow.image);
                            // A shadow that leaves no visible pixel is remembered as a null image,
                            // so the next request learns without painting that there is nothing to
                            // draw.
                            if (ink.isEmpty()) {
                                shadow.image = QImage();
                                shadow.keep = true;
                            } else if (QImage kept = copyImage(shadow.image, ink); !kept.isNull()) {
                                shadow.image = kept;
                                // The crop moves the picture's corner: with origin (10, 10) and
                                // ink starting at (3, 2), the kept image belongs at (13, 12). If
                                // the copy fails, the uncropped image is returned and not kept.
                                shadow.origin += ink.topLeft();
                                shadow.keep = true;
                            }
                            return shadow;
                        },
                        [&](Made shadow) -> std::optional<Made> {
                            if (!shadow.keep)
                                return shadow;
                            Entry &kept = m_entries.emplace_front(
                                Entry{key, mask.alpha, shadow.image, shadow.origin});
                            // The key still points at the caller's mask, which may be gone by the
                            // next lookup, so it is turned to the entry's own copy. Entries must
                            // therefore keep their address while they are in the list.
                            kept.key.alpha = &kept.alpha;
                            m_bytes += std::size_t(kept.image.sizeInBytes()) + kept.alpha.size();
                            while (m_bytes > m_budgetBytes) {
                                const Entry &last = m_entries.back();
                                // Subtracts the same two sizes that were added on insertion; the
                                // total would drift if the two sums ever differed. An entry with a
                                // null image counts only its mask bytes.
                                m_bytes -=
                                    std::size_t(last.image.sizeInBytes()) + last.alpha.size();
                                m_entries.pop_back();
                            }
                            return shadow;
                        })
                    .value();
    if (origin)
        *origin = made.origin;
    return made.image;
}

std::size_t PlacedShadowCache::bytes() const
{
    const std::lock_guard lock(m_mutex);
    // Covers the kept images and the mask copies used for comparing, not the entries' other
    // fields.
    return m_bytes;
}

std::size_t PlacedShadowCache::count() const
{
    const std::lock_guard lock(m_mutex);
    return m_entries.size();
}

} // namespace tavrel
