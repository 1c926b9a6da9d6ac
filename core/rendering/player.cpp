/*
 * Paints a player's current slide, or a thumbnail of any slide, into images. A slide is first
 * built into a SlideViewport, then painted by paintViewportPart: scaffold, slide background and
 * finally the blocks, clipped to the slide frame. renderPlayerFrame paints a whole frame at once,
 * while PlayerFrameBands builds the viewport once and paints it in bands or in single pieces that
 * fill the caches. Painting uses premultiplied ARGB32; renderPlayerImage and toStraightRgba8888
 * turn the finished pixels into RGBA bytes in place.
 */
#include "core/rendering/player.h"

#include "core/rendering/coverage_fill.h"
#include "core/rendering/material_icons.h"
#include "core/rendering/pixel_buffers.h"
#include "core/rendering/render_caches.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

namespace tavrel {

namespace {

// In the painter's units; the render scale does not change it.
constexpr double kFallbackIconSize = 32.0;

bool isUsableScale(double scale)
{
    return RenderScale{scale}.isDrawable();
}

bool isUsableSize(const QSizeF &size)
{
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0.0 &&
           size.height() > 0.0;
}

// Fills the player's box and centres the icon in it: in a box 640 wide the icon spans 304 to 336.
// Without the icon font the path is empty and only the surface colour shows.
void paintUnknownErrorFallback(QPainter &painter, const QRectF &box, const RenderTheme &theme)
{
    painter.fillRect(box, QColor::fromRgba(theme.surfaceColor));
    const QPainterPath &icon = materialIconPath(MaterialIcon::sentimentDissatisfied);
    QTransform place;
    place.translate(box.center().x() - kFallbackIconSize / 2.0,
                    box.center().y() - kFallbackIconSize / 2.0);
    place.scale(kFallbackIconSize, kFallbackIconSize);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fillPathCoverage(painter, place.map(icon), QColor::fromRgba(theme.iconColor));
    painter.restore();
}

bool isOpaque(Argb color)
{
    return qAlpha(color) == 255;
}

// Whether the picture hides every pixel of the frame it is fitted into.
bool coversFrame(const QImage &image, const QRectF &frame)
{
    if (image.isNull() || image.hasAlphaChannel() || image.width() <= 0 || image.height() <= 0)
        return false;
    // The picture is fitted whole, so it covers the frame only when the proportions agree. In a
    // 1920 x 1080 frame a 1600 x 900 picture scales by 1.2 and fills both sides, while a 1000 x
    // 1000 one scales by 1.08 and leaves strips at the left and right. The small tolerance absorbs
    // rounding.
    const double fit = std::min(frame.width() / image.width(), frame.height() / image.height());
    return image.width() * fit >= frame.width() - 1e-6 &&
           image.height() * fit >= frame.height() - 1e-6;
}

// Qt's raster engine only has fast paths for its native ARGB32 premultiplied pixels, so the
// export is painted in those and turned into RGBA bytes in place: a byte swap, and undoing the
// premultiplication where a pixel is not opaque. Rows are shared out between threads.
void toRgba8888InPlace(QImage &image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const int height = image.height();
    const int width = image.width();
    // QImage::scanLine() detaches and counts a change on every call, which the worker threads
    // must not do at the same time: they are handed the pixels once, up front.
    uchar *const bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    if (!bits)
        return;
    // Works on the raw pointer and on rows no other call touches, so the threads need no lock.
    auto convertRows = [bits, bytesPerLine, width](int first, int last) {
        for (int y = first; y < last; ++y) {
            auto *line = reinterpret_cast<std::uint32_t *>(bits + y * bytesPerLine);
            // Stays at this value only when every pixel of the row is opaque; the second pass is
            // then skipped.
            std::uint32_t alphas = 0xff000000;
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = line[x];
                alphas &= p;
                // Bytes R, G, B, A in memory.
                line[x] = (p & 0xff00ff00) | ((p >> 16) & 0xff) | ((p & 0xff) << 16);
            }
            if (alphas == 0xff000000)
                continue;
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = line[x];
                const std::uint32_t a = p >> 24;
                // Opaque pixels are already straight, and an alpha of 0 would divide by zero.
                if (a == 255 || a == 0)
                    continue;
                // Rounds to nearest: a channel of 64 under alpha 128 gives (16320 + 64) / 128 =
                // 128. The cap holds a channel larger than its alpha to 255, so it cannot spill
                // into its neighbour.
                auto straight = [a](std::uint32_t c) {
                    return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
                };
                line[x] = (a << 24) | (straight((p >> 16) & 0xff) << 16) |
                          (straight((p >> 8) & 0xff) << 8) | straight(p & 0xff);
            }
        }
    };
    // The pass is bound by memory: a few threads help on the export's frame, more do not, and
    // starting them costs more than a small frame takes.
    const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
    // 3840 x 2160 is above the limit and is shared out, 1920 x 1080 is not. hardware_concurrency()
    // may return 0, which the clamp raises to 1.
    const int threads =
        pixels < 8'000'000
            ? 1
            : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    if (threads == 1) {
        convertRows(0, height);
    } else {
        std::vector<std::thread> workers;
        // Rounded up so that no row is left over: 2161 rows on 4 threads make three shares of 541
        // and a last one of 538.
        const int rows = (height + threads - 1) / threads;
        for (int first = 0; first < height; first += rows)
            workers.emplace_back(convertRows, first, std::min(height, first + rows));
        for (std::thread &worker : workers)
            worker.join();
    }
    // Only the format label changes, as the bytes are already in RGBA order; the workers must have
    // been joined by now.
    image.reinterpretAsFormat(QImage::Format_RGBA8888);
}

// The size in whole pixels; empty when it has none.
QSize wholePixels(const QSizeF &size)
{
    if (!isUsableSize(size))
        return {};
    const double width = std::round(size.width());
    const double height = std::round(size.height());
    // Checked while still double, because converting a value outside int's range is undefined. A
    // side of 0.4 rounds to 0 and gives no size.
    if (width < 1.0 || height < 1.0 || width > std::numeric_limits<int>::max() ||
        height > std::numeric_limits<int>::max())
        return {};
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

// An image of the size in whole pixels, or a null one.
QImage allocateFrame(const QSizeF &size, QImage::Format format)
{
    const QSize pixels = wholePixels(size);
    if (pixels.isEmpty())
        return {};
    // The product is taken in double so that it cannot overflow int. Other depths must not reach
    // allocateLargeImage, which reckons with four bytes a pixel.
    if (double(pixels.width()) * pixels.height() >= 4'000'000.0 &&
        QImage::toPixelFormat(format).bitsPerPixel() == 32)
        return allocateLargeImage(pixels.width(), pixels.height(), format);
    return QImage(pixels, format);
}

} // namespace

// The scaled slide centred in the space, each side cut to the space on its own. A 1600 x 900 slide
// at scale 1 in a space of 1920 x 1000 gets a 1600 x 900 frame at (160, 50).
QRectF slideFrameRect(const SlideViewport &viewport, const QRectF &space)
{
    const double width =
        std::min(static_cast<double>(viewport.width) * viewport.renderScale, space.width());
    const double height =
        std::min(static_cast<double>(viewport.height) * viewport.renderScale, space.height());
    return QRectF(space.x() + (space.width() - width) / 2.0,
                  space.y() + (space.height() - height) / 2.0, width, height);
}

namespace {

// The scaffold around the slide frame and the slide's background inside it.
void paintViewportBackground(QPainter &painter, const SlideViewport &viewport, const QRectF &space,
                             const QRectF &frame, const PaintContext &context)
{
    const QColor scaffold = QColor::fromRgba(context.theme.scaffoldBackgroundColor);
    const BackgroundDecoration &background = viewport.backgroundDecoration;
    // Every layer covers the whole frame at 4 times the slide size, so what lies hidden under
    // an opaque layer is not painted.
    if (!frame.isValid() || !isOpaque(background.color)) {
        // A background colour that is not opaque lets the scaffold show through, so the scaffold
        // goes under the frame as well.
        painter.fillRect(space, scaffold);
    } else {
        // The bands above and below take the full width and the side bands only the frame's
        // height, so they do not overlap. With a 1600 x 900 frame centred in 1920 x 1000, the
        // upper band is 1920 x 50 and the left one 160 x 900.
        const QRectF above(space.left(), space.top(), space.width(), frame.top() - space.top());
        const QRectF below(space.left(), frame.bottom(), space.width(),
                           space.bottom() - frame.bottom());
        const QRectF left(space.left(), frame.top(), frame.left() - space.left(), frame.height());
        const QRectF right(frame.right(), frame.top(), space.right() - frame.right(),
                           frame.height());
        for (const QRectF &band : {above, below, left, right}) {
            if (band.width() > 0.0 && band.height() > 0.0)
                painter.fillRect(band, scaffold);
        }
    }
    if (!frame.isValid())
        return;
    if (coversFrame(background.image, frame)) {
        // The picture hides the colour completely, so a copy of the decoration without the colour
        // is painted.
        BackgroundDecoration pictureOnly = background;
        pictureOnly.color = 0;
        paintBackgroundDecoration(painter, pictureOnly, frame, context.filterQuality,
                                  context.caches);
    } else {
        paintBackgroundDecoration(painter, background, frame, context.filterQuality,
                                  context.caches);
    }
}

// What of a viewport a paint covers: all of it, or a piece of it (PlayerFrameBands::warmPieces).
struct ViewportPart
{
    // The scaffold around the frame and the slide's background.
    bool background = true;
    // Every block, or none but the one.
    bool blocks = true;
    // Not owned; null means every block. It has an effect only while `blocks` is true.
    const LayoutBlock *onlyBlock = nullptr;
};

// The one path by which slides reach a painter, whether whole, in bands or piece by piece, so all
// of them place their content alike. A scale that cannot be drawn or an invalid space paints
// nothing.
void paintViewportPart(QPainter &painter, const SlideViewport &viewport, const QRectF &space,
                       const PaintContext &context, const ViewportPart &part)
{
    if (!isUsableScale(viewport.renderScale) || !space.isValid())
        return;
    const QRectF frame = slideFrameRect(viewport, space);
    if (part.background)
        paintViewportBackground(painter, viewport, space, frame, context);
    if (!frame.isValid() || !part.blocks)
        return;
    // The canvas has the full slide size and stands centred in the frame.
    const QSizeF canvas(static_cast<double>(viewport.width) * viewport.renderScale,
                        static_cast<double>(viewport.height) * viewport.renderScale);
    // When the slide is larger than the space, it is cropped evenly on both sides: 1600 units at
    // scale 2 are 3200 pixels, and in a frame 1920 wide centred at 960 the canvas starts at -640.
    const QPointF origin(frame.center().x() - canvas.width() / 2.0,
                         frame.center().y() - canvas.height() / 2.0);
    PaintContext slideContext = context;
    // The viewport's own scale replaces whatever scale the caller's context carries.
    slideContext.renderScale = RenderScale{viewport.renderScale};
    painter.save();
    // Set before the translation, since the frame is given in the coordinates of the space and not
    // of the canvas.
    painter.setClipRect(frame, Qt::IntersectClip);
    painter.translate(origin);
    if (part.onlyBlock)
        paintBlock(painter, *part.onlyBlock, slideContext);
    else
        paintBlocks(painter, viewport.blocks, slideContext);
    painter.restore();
}

} // namespace

void paintSlideViewport(QPainter &painter, const SlideViewport &viewport, const QRectF &space,
                        const PaintContext &context)
{
    paintViewportPart(painter, viewport, space, context, {});
}

// The blocks come from `slide` but the background from currentSlideId, so the two must mean the
// same slide. The size plays no part in the result.
SlideViewport Player::buildSlideViewport([[maybe_unused]] const QSizeF &size, double scale,
                                         const SlideModel &slide,
                                         const SlideImageSource *images) const
{
    ElementBuildOptions options;
    options.actors = actors;
    options.castChange = castChange;
    options.trackRefsByName = trackRefsByName;
    options.tracks = tracks;
    options.images = images;

    SlideViewport viewport;
    viewport.blocks = buildElements(slide.elements, options);
    // The frame fills the player's box.
    viewport.width = slideSize.width;
    viewport.height = slideSize.height;
    viewport.renderScale = scale;
    viewport.scrollable = false;
    viewport.backgroundDecoration = getBackgroundDecoration(slides, currentSlideId, images);
    return viewport;
}

namespace {

const SlideModel *currentSlide(const Player &player)
{
    return player.currentSlideId.empty() ? nullptr : player.slides.find(player.currentSlideId);
}

// Paints the player with its slide built already (none without a current slide).
void paintBuiltPlayer(QPainter &painter, const Player &player, const SlideViewport *viewport,
                      const PaintContext &context)
{
    const QRectF box(QPointF(0.0, 0.0), player.renderSize);
    if (!viewport)
        paintUnknownErrorFallback(painter, box, context.theme);
    else
        paintSlideViewport(painter, *viewport, box, context);
}

// Shared by whole-frame and band painting, so both start from the same settings; the band
// functions then change only the cache-related fields.
PaintContext playerContext(const Player &player, std::optional<ImageFilterQuality> filterQuality,
                           const RenderTheme &theme, RenderCaches *caches)
{
    PaintContext context;
    context.renderScale = RenderScale{player.renderScale};
    context.filterQuality = filterQuality;
    context.theme = theme;
    context.caches = caches;
    return context;
}

// Whether renderPlayerFrame's painting covers every pixel with opaque colour, so that the frame
// need not be cleared first.
bool paintsEveryPixel(const Player &player, const RenderTheme &theme)
{
    // The scaffold fills all that an opaque slide background does not, so its opacity decides.
    // Without a slide the fallback fills the box with the surface colour instead, which is not
    // tested here, so the frame is cleared.
    return isUsableScale(player.renderScale) && currentSlide(player) &&
           isOpaque(theme.scaffoldBackgroundColor);
}

} // namespace

void paintPlayer(QPainter &painter, const Player &player, const SlideImageSource *images,
                 std::optional<ImageFilterQuality> filterQuality, const RenderTheme &theme,
                 RenderCaches *caches)
{
    // An unusable scale or size leaves the painter untouched, whereas a missing slide still paints
    // the fallback.
    if (!isUsableScale(player.renderScale) || !isUsableSize(player.renderSize))
        return;
    std::optional<SlideViewport> viewport;
    if (const SlideModel *slide = currentSlide(player))
        viewport = player.buildSlideViewport(player.renderSize, player.renderScale, *slide, images);
    paintBuiltPlayer(painter, player, viewport ? &*viewport : nullptr,
                     playerContext(player, filterQuality, theme, caches));
}

// `reuse` serves only when it matches in format and size and nothing else shares its pixels, so a
// caller has to move its image in; a copy kept outside makes it shared and forces a new
// allocation.
QImage renderPlayerFrame(const Player &player, const SlideImageSource *images,
                         const RenderTheme &theme, QImage reuse, RenderCaches *caches)
{
    QImage image;
    const bool reusable = !reuse.isNull() &&
                          reuse.format() == QImage::Format_ARGB32_Premultiplied &&
                          reuse.isDetached() && isUsableSize(player.renderSize) &&
                          reuse.width() == std::round(player.renderSize.width()) &&
                          reuse.height() == std::round(player.renderSize.height());
    if (reusable) {
        image = std::move(reuse);
    } else {
        // Lets go of the unfit image first, so that this function does not hold two frames at
        // once.
        reuse = QImage();
        image = allocateFrame(player.renderSize, QImage::Format_ARGB32_Premultiplied);
    }
    if (image.isNull())
        return image;
    // Both a reused and a fresh image hold leftover pixels, which would show through wherever the
    // painting is not opaque.
    if (!paintsEveryPixel(player, theme))
        image.fill(Qt::transparent);
    QPainter painter(&image);
    paintPlayer(painter, player, images, ImageFilterQuality::none, theme, caches);
    // Painting has to end before the image is handed on, as it must not be changed elsewhere while
    // a painter is active on it.
    painter.end();
    return image;
}

// Builds the viewport once and notes which rows each block may touch. m_blockRows has one entry
// per block in stacking order, and warmPieces and paintPiece use the position as the block's
// number. m_turnedRows holds the row ranges that bandEnd must not cut. With no usable scale, size
// or current slide, m_viewport stays empty.
PlayerFrameBands::PlayerFrameBands(const Player &player, const SlideImageSource *images,
                                   const RenderTheme &theme, RenderCaches *caches)
    : m_player(player), m_theme(theme), m_caches(caches),
      m_frameSize(wholePixels(player.renderSize))
{
    if (!isUsableScale(player.renderScale) || m_frameSize.isEmpty())
        return;
    const SlideModel *slide = currentSlide(player);
    if (!slide)
        return;
    m_viewport = player.buildSlideViewport(player.renderSize, player.renderScale, *slide, images);
    // As paintSlideViewport places the blocks, with a few pixels more for antialiased edges.
    const double scale = player.renderScale;
    const QRectF frame = slideFrameRect(*m_viewport, QRectF(QPointF(0.0, 0.0), player.renderSize));
    const double originY =
        frame.center().y() - static_cast<double>(m_viewport->height) * scale / 2.0;
    constexpr double kMargin = 4.0;
    // A picture scaled by a fraction samples other rows of itself when a clip cuts its top; laid
    // as a tile of the whole picture (the placed pictures) it is copied alike into any band.
    // Without room for the tiles, the one band is the whole frame.
    const double budget = caches ? static_cast<double>(caches->placedPictures.budgetBytes()) : 0.0;
    // Four bytes a pixel, with two spare pixels on each axis: 3840 x 2160 needs 3842 x 2162 x 4 =
    // 33,225,616 bytes. Without caches the budget is 0, so nothing fits and the frame becomes one
    // band.
    const auto fitsTiles = [&](const QSizeF &pixels) {
        return (pixels.width() + 2.0) * (pixels.height() + 2.0) * 4.0 <= budget;
    };
    bool oneBand = !fitsTiles(QSizeF(m_frameSize));
    for (const auto &entry : m_viewport->blocks) {
        const QRectF bounds = paintedBounds(*entry.value, scale);
        const double top = std::floor(bounds.top() * scale + originY - kMargin);
        const double bottom = std::ceil(bounds.bottom() * scale + originY + kMargin);
        if (bounds.isNull()) {
            // A block that paints nothing still takes an entry, or the numbers of the blocks after
            // it would shift. The empty range overlaps no band.
            m_blockRows.emplace_back(0, 0);
            continue;
        }
        // Such values cannot be converted to rows, so the block is taken to touch the whole frame.
        if (!std::isfinite(top) || !std::isfinite(bottom))
            m_blockRows.emplace_back(0, m_frameSize.height());
        else
            m_blockRows.emplace_back(
                static_cast<int>(std::clamp<double>(top, 0.0, m_frameSize.height())),
                static_cast<int>(std::clamp<double>(bottom, 0.0, m_frameSize.height())));
        oneBand = oneBand || !fitsTiles(bounds.size() * scale);
        // Blocks that lie wholly outside the frame have been clamped to an empty range and put no
        // limit on the bands.
        if (turnsContent(*entry.value) && m_blockRows.back().second > m_blockRows.back().first)
            m_turnedRows.push_back(m_blockRows.back());
    }
    // One range over the whole height makes bandEnd return the last row whatever it is asked for.
    if (oneBand)
        m_turnedRows.assign(1, {0, m_frameSize.height()});
}

// Gives the row after the band that starts at firstRow: at least `rows` rows, rounded up to whole
// steps, extended past any turned range it would cut and limited to the frame. With height 1080,
// 100 rows from 0 and step 16 the end is 112; a turned range of 90 to 200 moves it to 208.
int PlayerFrameBands::bandEnd(int firstRow, int rows, int step) const
{
    const int height = m_frameSize.height();
    step = std::max(step, 1);
    const auto onStep = [&](int row) {
        const int steps = (std::max(row - firstRow, 1) + step - 1) / step;
        return static_cast<int>(
            std::min<std::int64_t>(height, firstRow + std::int64_t(steps) * step));
    };
    int end = onStep(firstRow + std::max(rows, 1));
    // Moving the end past one range may bring it inside another, so the ranges are tried again
    // until none is cut. The end only grows and stops at the frame's height, so the loop finishes.
    for (bool moved = true; moved && end < height;) {
        moved = false;
        for (const auto &[first, last] : m_turnedRows) {
            if (first < end && last > end) {
                end = onStep(last);
                moved = true;
            }
        }
    }
    return end;
}

// The band's first row shows row firstRow of the frame. The whole viewport is painted shifted up
// by that much, and the image's edges cut off the rest. An image in another format is left as it
// was.
void PlayerFrameBands::paint(int firstRow, QImage &band) const
{
    if (band.isNull() || band.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    // Comes before the scale check, so that with an unusable scale the band is returned clear and
    // not with old pixels.
    if (!paintsEveryPixel(m_player, m_theme))
        band.fill(Qt::transparent);
    if (!isUsableScale(m_player.renderScale) || m_frameSize.isEmpty())
        return;
    PaintContext context = playerContext(m_player, ImageFilterQuality::none, m_theme, m_caches);
    // Most of the slide lies outside any one band.
    context.unseenViews = UnseenViews::skipped;
    QPainter painter(&band);
    painter.translate(0.0, -static_cast<double>(firstRow));
    paintBuiltPlayer(painter, m_player, m_viewport ? &*m_viewport : nullptr, context);
    painter.end();
}

// Lists the background once, for the first band, and then each block once for every band it
// touches. bandTops holds the first row of each band in ascending order. For tops 0, 400 and 800,
// a block on rows 350 to 450 gives a piece in the first two bands and none in the third.
std::vector<FramePiece> PlayerFrameBands::warmPieces(const std::vector<int> &bandTops) const
{
    std::vector<FramePiece> pieces;
    if (!m_viewport || bandTops.empty())
        return pieces;
    const auto endOf = [&](std::size_t band) {
        // Each band ends where the next begins, and the last one at the frame's bottom.
        return band + 1 < bandTops.size() ? bandTops[band + 1] : m_frameSize.height();
    };
    pieces.push_back({bandTops.front(), endOf(0), FramePiece::kBackground});
    for (std::size_t band = 0; band < bandTops.size(); ++band) {
        const int first = bandTops[band];
        const int end = endOf(band);
        for (std::size_t block = 0; block < m_blockRows.size(); ++block) {
            const auto [top, bottom] = m_blockRows[block];
            if (top < end && bottom > first)
                pieces.push_back({first, end, int(block)});
        }
    }
    return pieces;
}

// Paints a single piece from warmPieces with the same shift and settings as paint, but with the
// context marked as serving the caches only. The band is not cleared first, so its pixels are not
// a finished picture.
void PlayerFrameBands::paintPiece(const FramePiece &piece, QImage &band) const
{
    if (band.isNull() || band.format() != QImage::Format_ARGB32_Premultiplied || !m_viewport ||
        !isUsableScale(m_player.renderScale))
        return;
    ViewportPart part;
    part.background = piece.block == FramePiece::kBackground;
    part.blocks = !part.background;
    if (part.blocks) {
        // Advancing an iterator past the end is undefined, so the number is checked first;
        // m_blockRows is as long as the viewport's blocks.
        if (piece.block < 0 || std::size_t(piece.block) >= m_blockRows.size())
            return;
        auto it = m_viewport->blocks.begin();
        std::advance(it, piece.block);
        part.onlyBlock = &*it->value;
    }
    PaintContext context = playerContext(m_player, ImageFilterQuality::none, m_theme, m_caches);
    context.unseenViews = UnseenViews::skipped;
    context.forCachesOnly = true;
    QPainter painter(&band);
    painter.translate(0.0, -static_cast<double>(piece.firstRow));
    // Goes straight to paintViewportPart, as a piece needs no fallback: without a viewport there
    // are no pieces.
    paintViewportPart(painter, *m_viewport, QRectF(QPointF(0.0, 0.0), m_player.renderSize), context,
                      part);
    painter.end();
}

void toStraightRgba8888(QImage &frame)
{
    toRgba8888InPlace(frame);
}

// Undoes the RGBA label of the previous result so that its memory can serve again, paints into it,
// and converts the new frame back. Passing one call's result into the next thus avoids an
// allocation while the size stays the same.
QImage renderPlayerImage(const Player &player, const SlideImageSource *images,
                         const RenderTheme &theme, QImage reuse, RenderCaches *caches)
{
    // Reinterpreting a shared frame would copy it.
    if (!reuse.isDetached() || reuse.format() != QImage::Format_RGBA8888)
        reuse = QImage();
    else
        reuse.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    // Moved and not copied, as a second reference would make renderPlayerFrame refuse it.
    QImage image = renderPlayerFrame(player, images, theme, std::move(reuse), caches);
    toRgba8888InPlace(image);
    return image;
}

// The largest scale at which the whole slide fits the frame: 1600 x 900 in 320 x 200 gives
// min(0.2, 0.222) = 0.2, a picture of 320 x 180. A slide without a positive width and height gives
// 0 and avoids the division.
double thumbnailScale(const SlideSizeModel &slideSize, const QSizeF &frame)
{
    if (slideSize.width <= 0 || slideSize.height <= 0)
        return 0.0;
    return std::min(frame.width() / static_cast<double>(slideSize.width),
                    frame.height() / static_cast<double>(slideSize.height));
}

// Builds the elements with the images alone, without the actors, cast change or tracks that
// buildSlideViewport passes on. An unknown slide gives a viewport with no blocks.
SlideViewport buildThumbnailViewport(const SlideMap &slides, const std::string &slideUid,
                                     const SlideSizeModel &slideSize, const QSizeF &frame,
                                     const SlideImageSource *images)
{
    SlideViewport viewport;
    viewport.width = slideSize.width;
    viewport.height = slideSize.height;
    viewport.renderScale = thumbnailScale(slideSize, frame);
    viewport.backgroundDecoration = getBackgroundDecoration(slides, slideUid, images);
    if (const SlideModel *slide = slides.find(slideUid)) {
        ElementBuildOptions options;
        options.images = images;
        viewport.blocks = buildElements(slide->elements, options);
    }
    return viewport;
}

QImage renderSlideThumbnail(const SlideMap &slides, const std::string &slideUid,
                            const SlideSizeModel &slideSize, const SlideImageSource *images,
                            const QSize &frame, const RenderTheme &theme, RenderCaches *caches)
{
    QImage image = allocateFrame(QSizeF(frame), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // The allocated memory is uninitialised and the theme's colours may be see-through.
    image.fill(Qt::transparent);
    const SlideViewport viewport =
        buildThumbnailViewport(slides, slideUid, slideSize, QSizeF(frame), images);
    // The context's scale is left alone, since paintViewportPart takes the one in the viewport.
    PaintContext context;
    context.theme = theme;
    context.caches = caches;
    QPainter painter(&image);
    // Space the slide leaves free is painted as scaffold: a 320 x 180 slide in a 320 x 200 frame
    // has 10 rows of it above and below.
    paintSlideViewport(painter, viewport, QRectF(QPointF(0.0, 0.0), QSizeF(frame)), context);
    painter.end();
    return image;
}

} // namespace tavrel
