#include "core/rendering/player.h"

#include "core/rendering/material_icons.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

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
    painter.fillPath(place.map(icon), QColor::fromRgba(theme.iconColor));
    painter.restore();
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
    QImage image(static_cast<int>(width), static_cast<int>(height), format);
    if (!image.isNull())
        image.fill(Qt::transparent);
    return image;
}

} // namespace

QRectF slideFrameRect(const SlideViewport &viewport, const QRectF &space)
{
    const double width = std::min(static_cast<double>(viewport.width) * viewport.renderScale,
                                  space.width());
    const double height = std::min(static_cast<double>(viewport.height) * viewport.renderScale,
                                   space.height());
    return QRectF(space.x() + (space.width() - width) / 2.0,
                  space.y() + (space.height() - height) / 2.0, width, height);
}

void paintSlideViewport(QPainter &painter, const SlideViewport &viewport, const QRectF &space,
                        const PaintContext &context)
{
    if (!isUsableScale(viewport.renderScale) || !space.isValid())
        return;
    painter.fillRect(space, QColor::fromRgba(context.theme.scaffoldBackgroundColor));
    const QRectF frame = slideFrameRect(viewport, space);
    if (!frame.isValid())
        return;
    paintBackgroundDecoration(painter, viewport.backgroundDecoration, frame,
                              context.filterQuality);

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
                 std::optional<ImageFilterQuality> filterQuality, const RenderTheme &theme)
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
    paintSlideViewport(painter, viewport, box, context);
}

QImage renderPlayerImage(const Player &player, const SlideImageSource *images,
                         const RenderTheme &theme)
{
    QImage image = allocateFrame(player.renderSize, QImage::Format_RGBA8888);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    paintPlayer(painter, player, images, ImageFilterQuality::none, theme);
    painter.end();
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
                            const QSize &frame, const RenderTheme &theme)
{
    QImage image = allocateFrame(QSizeF(frame), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    const SlideViewport viewport =
        buildThumbnailViewport(slides, slideUid, slideSize, QSizeF(frame), images);
    PaintContext context;
    context.theme = theme;
    QPainter painter(&image);
    paintSlideViewport(painter, viewport, QRectF(QPointF(0.0, 0.0), QSizeF(frame)), context);
    painter.end();
    return image;
}

} // namespace tavrel
