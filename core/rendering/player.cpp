#include "core/rendering/player.h"

#include "core/rendering/coverage_fill.h"
#include "core/rendering/material_icons.h"
#include "core/rendering/pixel_buffers.h"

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
    auto convertRows = [bits, bytesPerLine, width](int first, int last) {
        for (int y = first; y < last; ++y) {
            auto *line = reinterpret_cast<std::uint32_t *>(bits + y * bytesPerLine);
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
                if (a == 255 || a == 0)
                    continue;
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
    const int threads =
        pixels < 8'000'000
            ? 1
            : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    if (threads == 1) {
        convertRows(0, height);
    } else {
        std::vector<std::thread> workers;
        const int rows = (height + threads - 1) / threads;
        for (int first = 0; first < height; first += rows)
            workers.emplace_back(convertRows, first, std::min(height, first + rows));
        for (std::thread &worker : workers)
            worker.join();
    }
    image.reinterpretAsFormat(QImage::Format_RGBA8888);
}

// An image of the size in whole pixels, or a null one.
QImage allocateFrame(const QSizeF &size, QImage::Format format)
{
    if (!isUsableSize(size))
        return {};
    const double width = std::round(size.width());
    const double height = std::round(size.height());
    if (width < 1.0 || height < 1.0 || width > std::numeric_limits<int>::max() ||
        height > std::numeric_limits<int>::max())
        return {};
    if (width * height >= 4'000'000.0 && QImage::toPixelFormat(format).bitsPerPixel() == 32)
        return allocateLargeImage(static_cast<int>(width), static_cast<int>(height), format);
    return QImage(static_cast<int>(width), static_cast<int>(height), format);
}

} // namespace

QRectF slideFrameRect(const SlideViewport &viewport, const QRectF &space)
{
    const double width =
        std::min(static_cast<double>(viewport.width) * viewport.renderScale, space.width());
    const double height =
        std::min(static_cast<double>(viewport.height) * viewport.renderScale, space.height());
    return QRectF(space.x() + (space.width() - width) / 2.0,
                  space.y() + (space.height() - height) / 2.0, width, height);
}

void paintSlideViewport(QPainter &painter, const SlideViewport &viewport, const QRectF &space,
                        const PaintContext &context)
{
    if (!isUsableScale(viewport.renderScale) || !space.isValid())
        return;
    const QRectF frame = slideFrameRect(viewport, space);
    const QColor scaffold = QColor::fromRgba(context.theme.scaffoldBackgroundColor);
    const BackgroundDecoration &background = viewport.backgroundDecoration;
    // Every layer covers the whole frame at 4 times the slide size, so what lies hidden under
    // an opaque layer is not painted.
    if (!frame.isValid() || !isOpaque(background.color)) {
        painter.fillRect(space, scaffold);
    } else {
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
        BackgroundDecoration pictureOnly = background;
        pictureOnly.color = 0;
        paintBackgroundDecoration(painter, pictureOnly, frame, context.filterQuality,
                                  context.caches);
    } else {
        paintBackgroundDecoration(painter, background, frame, context.filterQuality,
                                  context.caches);
    }

    // The canvas has the full slide size and stands centred in the frame.
    const QSizeF canvas(static_cast<double>(viewport.width) * viewport.renderScale,
                        static_cast<double>(viewport.height) * viewport.renderScale);
    const QPointF origin(frame.center().x() - canvas.width() / 2.0,
                         frame.center().y() - canvas.height() / 2.0);
    PaintContext slideContext = context;
    slideContext.renderScale = RenderScale{viewport.renderScale};
    painter.save();
    painter.setClipRect(frame, Qt::IntersectClip);
    painter.translate(origin);
    paintBlocks(painter, viewport.blocks, slideContext);
    painter.restore();
}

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

void paintPlayer(QPainter &painter, const Player &player, const SlideImageSource *images,
                 std::optional<ImageFilterQuality> filterQuality, const RenderTheme &theme,
                 RenderCaches *caches)
{
    if (!isUsableScale(player.renderScale) || !isUsableSize(player.renderSize))
        return;
    const QRectF box(QPointF(0.0, 0.0), player.renderSize);
    const SlideModel *slide =
        player.currentSlideId.empty() ? nullptr : player.slides.find(player.currentSlideId);
    if (!slide) {
        paintUnknownErrorFallback(painter, box, theme);
        return;
    }
    const SlideViewport viewport =
        player.buildSlideViewport(player.renderSize, player.renderScale, *slide, images);
    PaintContext context;
    context.renderScale = RenderScale{player.renderScale};
    context.filterQuality = filterQuality;
    context.theme = theme;
    context.caches = caches;
    paintSlideViewport(painter, viewport, box, context);
}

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
        reuse = QImage();
        image = allocateFrame(player.renderSize, QImage::Format_ARGB32_Premultiplied);
    }
    if (image.isNull())
        return image;
    const bool paintsEveryPixel =
        isUsableScale(player.renderScale) && !player.currentSlideId.empty() &&
        player.slides.contains(player.currentSlideId) && isOpaque(theme.scaffoldBackgroundColor);
    if (!paintsEveryPixel)
        image.fill(Qt::transparent);
    QPainter painter(&image);
    paintPlayer(painter, player, images, ImageFilterQuality::none, theme, caches);
    painter.end();
    return image;
}

void toStraightRgba8888(QImage &frame)
{
    toRgba8888InPlace(frame);
}

QImage renderPlayerImage(const Player &player, const SlideImageSource *images,
                         const RenderTheme &theme, QImage reuse, RenderCaches *caches)
{
    // Reinterpreting a shared frame would copy it.
    if (!reuse.isDetached() || reuse.format() != QImage::Format_RGBA8888)
        reuse = QImage();
    else
        reuse.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    QImage image = renderPlayerFrame(player, images, theme, std::move(reuse), caches);
    toRgba8888InPlace(image);
    return image;
}

double thumbnailScale(const SlideSizeModel &slideSize, const QSizeF &frame)
{
    if (slideSize.width <= 0 || slideSize.height <= 0)
        return 0.0;
    return std::min(frame.width() / static_cast<double>(slideSize.width),
                    frame.height() / static_cast<double>(slideSize.height));
}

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
    image.fill(Qt::transparent);
    const SlideViewport viewport =
        buildThumbnailViewport(slides, slideUid, slideSize, QSizeF(frame), images);
    PaintContext context;
    context.theme = theme;
    context.caches = caches;
    QPainter painter(&image);
    paintSlideViewport(painter, viewport, QRectF(QPointF(0.0, 0.0), QSizeF(frame)), context);
    painter.end();
    return image;
}

} // namespace tavrel
