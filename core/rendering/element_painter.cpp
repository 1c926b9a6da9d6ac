/*
 * Paints slide blocks and single element views through a QPainter, working in slide units that are
 * scaled to the device by the context's render scale. Each public paint function opens the units
 * with beginSlideUnits, places a view in its rectangle, and lets paintView pick the routine for
 * the view's kind; groups and containers place their children the same way, so painting recurses.
 * A second recursion, viewBounds with placedBounds, follows the same geometry without drawing, and
 * its result decides which views may be skipped. The two must change together, or visible ink
 * could be skipped. The context's caches are optional.
 */
#include "core/rendering/element_painter.h"

#include "core/rendering/container_layout.h"
#include "core/rendering/coverage_fill.h"
#include "core/rendering/image_drawing.h"
#include "core/rendering/render_caches.h"
#include "core/rendering/shadow_blur.h"
#include "core/rendering/text_layout.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <numbers>
#include <stdexcept>

namespace tavrel {

namespace {

// Blurred shadows are drawn into a mask at the resolution where their deviation is this many
// pixels, never finer than the device: a wide blur needs no detail.
constexpr double kShadowMaskSigma = 2.0;
// A mask is never larger than this on either side.
constexpr int kMaxShadowMaskSide = 4096;

// Colours are 0xAARRGGBB, the order QColor::fromRgba reads: this grey is opaque, while the editor
// frame below is the same grey at about half opacity (0x80).
constexpr Argb kFallbackBorderColor = 0xff9e9e9e;
constexpr Argb kEditorFrameColor = 0x809e9e9e;
constexpr double kFallbackBorderWidth = 4.0;
constexpr double kFallbackCornerRadius = 8.0;
constexpr double kContainerFrameWidth = 2.0;

// Null when the context has no caches; the drawing code then gets a null cache pointer and works
// without one.
ShrunkPictureCache *shrunkPicturesOf(const PaintContext &context)
{
    return context.caches ? &context.caches->shrunkPictures : nullptr;
}

LargeGlyphCache *largeGlyphsOf(const PaintContext &context)
{
    return context.caches ? &context.caches->largeGlyphs : nullptr;
}

// The shadow `make` lays onto the device, or the same one kept from an earlier paint: one kept
// lacks its clear border, which only drawing over the device leaves alone.
QImage placedShadow(const QPainter &painter, const PaintContext &context, const ShadowMask &mask,
                    unsigned int argb, const PlacedShadowCache::Placement &placement,
                    QPoint *origin, const std::function<QImage(QPoint *)> &make)
{
    // Without caches `make` runs on each paint. Either way the device position of the image comes
    // back through origin, which the caller needs for drawing it.
    if (!context.caches || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return make(origin);
    return context.caches->placedShadows.get(mask, argb, placement, origin, make);
}

InstalledFontFamilies *fontFamiliesOf(const PaintContext &context)
{
    return context.caches ? &context.caches->fontFamilies : nullptr;
}

bool isFinite(double value)
{
    return std::isfinite(value);
}

QColor toQColor(Argb argb)
{
    return QColor::fromRgba(argb);
}

// Device pixels per unit of the painter's current coordinates.
double painterDeviceScale(const QPainter &painter)
{
    // The determinant is the factor by which areas grow, so its root is a mean length scale: 2
    // across and 8 down give 4, and a pure rotation gives 1. The absolute value covers mirrored
    // painters. A collapsed or non-finite transform falls back to 1, so callers can multiply and
    // divide by the result.
    const double scale = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    return isFinite(scale) && scale > 0.0 ? scale : 1.0;
}

// Declared ahead because painting is mutually recursive: paintPlaced calls paintView, which comes
// back to paintPlaced for the children of groups and containers.
void paintView(QPainter &painter, const ElementView &view, const QRectF &box,
               const PaintContext &context);
QRectF viewBounds(const ElementView &view, const QRectF &box, double scale);

// Whether none of the view's ink, drawn into the box of the painter's coordinates, can land on a
// device pixel the painter reaches.
bool isUnseen(const QPainter &painter, const ElementView &view, const QRectF &box,
              const PaintContext &context)
{
    // Skipping happens only when the context asks for it; in other modes each view goes on to
    // paintView even if it lies off the device.
    if (context.unseenViews != UnseenViews::skipped)
        return false;
    // The painter must already be moved and turned to the view's place, since the box and its ink
    // are measured in the painter's current coordinates. A null rectangle means the view draws
    // nothing, as for an empty box or a text without a usable font size.
    const QRectF ink = viewBounds(view, box, context.renderScale.renderScale);
    if (ink.isNull())
        return true;
    // A few pixels more than the bounds, for the antialiased edge of what touches them.
    constexpr int kMargin = 4;
    const QRect onDevice = painter.deviceTransform().mapRect(ink).toAlignedRect().adjusted(
        -kMargin, -kMargin, kMargin, kMargin);
    // The clip is reported in painter coordinates, so it is mapped to device pixels before it
    // narrows the reach. It gets the same margin as the ink, which errs towards painting a view
    // that only touches the clip's edge.
    QRect reach = reachableDevicePixels(painter);
    if (painter.hasClipping())
        reach &= painter.deviceTransform()
                     .mapRect(painter.clipBoundingRect())
                     .toAlignedRect()
                     .adjusted(-kMargin, -kMargin, kMargin, kMargin);
    return !onDevice.intersects(reach);
}

// A view in a rectangle turned by rotation (radians) about the rectangle's centre.
void paintPlaced(QPainter &painter, const ElementView *view, const QRectF &rect, double rotation,
                 const PaintContext &context)
{
    // A missing view draws nothing, and neither does a place that is not finite, which would
    // otherwise spoil the painter's transform.
    if (!view || !isFinite(rect.x()) || !isFinite(rect.y()) || !isFinite(rect.width()) ||
        !isFinite(rect.height()) || !isFinite(rotation))
        return;
    // A group's paddings can make a child's size negative, so the box is clamped to zero. The
    // turning centre below still uses the unclamped size, and placedBounds does exactly the same.
    const double width = std::max(0.0, rect.width());
    const double height = std::max(0.0, rect.height());
    painter.save();
    if (rotation != 0.0) {
        // Moves to the centre, turns, then steps back by half the size, so the view can draw from
        // (0, 0). For a 200 by 100 rectangle at (100, 50) turned by a quarter, the centre is (200,
        // 100) and the view's top left corner lands at (250, 0).
        painter.translate(rect.x() + rect.width() / 2.0, rect.y() + rect.height() / 2.0);
        painter.rotate(rotation * 180.0 / std::numbers::pi);
        painter.translate(-rect.width() / 2.0, -rect.height() / 2.0);
    } else {
        painter.translate(rect.x(), rect.y());
    }
    const QRectF box(0.0, 0.0, width, height);
    // Asked only after the transform is set, because isUnseen reads the painter's current one.
    if (!isUnseen(painter, *view, box, context))
        paintView(painter, *view, box, context);
    painter.restore();
}

void paintBlockInSlideUnits(QPainter &painter, const LayoutBlock &block,
                            const PaintContext &context)
{
    paintPlaced(painter, block.child.get(),
                QRectF(block.xPos, block.yPos, block.width, block.height), block.rotation, context);
}

// The style's shadow under the text: unblurred it is the text again in the shadow colour;
// blurred it is drawn into a coarse alpha mask, blurred there and laid over the slide.
void paintTextShadow(QPainter &painter, const LaidOutText &text, const QPointF &origin,
                     const TextElementStyle &style, const PaintContext &context)
{
    const double scale = context.renderScale.renderScale;
    const QPointF offset(style.shadowXOffset, style.shadowYOffset);
    if (!isFinite(offset.x()) || !isFinite(offset.y()))
        return;
    // A negative or non-finite radius counts as no blur, which gives a sharp shadow. A finite
    // radius whose product with the scale overflows is caught further down and draws none.
    const double blur = isFinite(style.shadowBlurRadius) ? style.shadowBlurRadius : 0.0;
    // The deviation of a blur radius in screen pixels at the render scale.
    const double sigmaPixels = blur > 0.0 ? blur * scale * 0.57735 + 0.5 : 0.0;
    if (sigmaPixels <= 0.0) {
        painter.setPen(toQColor(style.shadowColor));
        text.draw(painter, origin + offset, largeGlyphsOf(context));
        return;
    }

    // A blur too wide to be worked out spreads the shadow into nothing.
    if (!isFinite(sigmaPixels))
        return;
    // Back to slide units, where the region is measured. Blur 10 at render scale 2 gives 10 * 2 *
    // 0.57735 + 0.5 = 12.05 pixels, hence a deviation of 6.02 units.
    const double sigma = sigmaPixels / scale;
    // A line that is too long for the layout's width still casts its shadow, so the longest line
    // counts as well.
    const double inkWidth = std::max(text.size().width(), text.longestLine());
    // Three deviations hold nearly all of a Gaussian's weight, so cutting the mask there leaves no
    // visible edge. The share of the font size makes room for glyphs that stand out of their
    // lines. textBounds allows at least this much, and must go on doing so if this grows.
    const double margin = 3.0 * sigma + style.fontSize * 0.15;
    const QRectF region = QRectF(origin + offset, QSizeF(inkWidth, text.size().height()))
                              .adjusted(-margin, -margin, margin, margin);
    if (!isFinite(region.left()) || !isFinite(region.top()) || !isFinite(region.width()) ||
        !isFinite(region.height()))
        return;
    // Mask pixels per slide unit. With a deviation of 6.02 units, 2 / 6.02 gives 0.332, so a
    // region 1000 units wide needs only 332 pixels. The next two lines lower it further for
    // regions that would pass the side limit; the 1e-9 keeps an empty region from dividing by
    // zero.
    double resolution = std::min(painterDeviceScale(painter), kShadowMaskSigma / sigma);
    resolution = std::min(resolution, kMaxShadowMaskSide / std::max(region.width(), 1e-9));
    resolution = std::min(resolution, kMaxShadowMaskSide / std::max(region.height(), 1e-9));
    const int maskWidth = std::max(1, static_cast<int>(std::ceil(region.width() * resolution)));
    const int maskHeight = std::max(1, static_cast<int>(std::ceil(region.height() * resolution)));

    // Draws the unblurred text into the mask. Whatever this depends on has to be in the cache key
    // below (text form, position, region, resolution), or a stale mask would be reused. The shadow
    // colour is left out of that key on purpose of reuse: it is applied later, so one mask serves
    // several colours.
    const auto paintCoverage = [&] {
        QImage mask(maskWidth, maskHeight, QImage::Format_ARGB32_Premultiplied);
        if (mask.isNull())
            return mask;
        mask.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is handed on, as Qt requires of an
            // image that is being painted.
            QPainter maskPainter(&mask);
            maskPainter.setRenderHint(QPainter::Antialiasing);
            maskPainter.setRenderHint(QPainter::TextAntialiasing);
            // Maps the region's top left corner to pixel (0, 0), so the text can be drawn at the
            // same slide position as it would have on the slide.
            maskPainter.scale(resolution, resolution);
            maskPainter.translate(-region.topLeft());
            // Only coverage matters here, so the text is drawn in opaque black and the shadow's
            // own colour and alpha come in when the mask is coloured.
            maskPainter.setPen(Qt::black);
            text.draw(maskPainter, origin + offset, largeGlyphsOf(context));
        }
        return mask;
    };
    // A mask kept for the same text at the same place is neither drawn nor blurred again.
    const std::shared_ptr<const ShadowMask> blurredMask =
        context.caches
            ? context.caches->blurredMasks.get({text.form(), origin + offset, region, resolution},
                                               sigma * resolution, paintCoverage)
            : std::make_shared<const ShadowMask>(blurCoverage(paintCoverage(), sigma * resolution));
    const ShadowMask &blurred = *blurredMask;
    if (blurred.width <= 0 || blurred.height <= 0)
        return;
    // The mask's sides were rounded up to whole pixels, so it covers slightly more than the
    // region: 100 units at 0.332 need 34 pixels, which span 102.4 units. Stretching it over the
    // region's own size would squeeze the shadow.
    const QRectF covered(region.topLeft(), QSizeF(maskWidth / resolution, maskHeight / resolution));

    // Taken before useDevicePixels, since the shadow has to be placed by the slide's transform and
    // not by the one used for the final copy.
    const QTransform device = painter.deviceTransform();
    painter.save();
    // Up to TxScale the transform only moves and scales, so the mask lands on an upright rectangle
    // and needs no general resampling.
    if (device.type() <= QTransform::TxScale) {
        // One buffer per thread for the device-sized shadow; only what lands on the device (and
        // inside the clip) is worked out.
        thread_local std::vector<std::uint32_t> buffer;
        // The clip narrows the work, widened by a pixel for its antialiased edge. These bounds
        // also go into the cache placement, so a shadow cut for one clip is not taken for another.
        QRect bounds = reachableDevicePixels(painter);
        if (painter.hasClipping())
            bounds &=
                device.mapRect(painter.clipBoundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
        const QRectF target = device.mapRect(covered);
        QPoint corner;
        const QImage shadow = placedShadow(
            painter, context, blurred, style.shadowColor, PlacedShadowCache::onto(target, bounds),
            &corner, [&](QPoint *at) {
                return colorizeShadowOnto(blurred, style.shadowColor, target, bounds, at, buffer);
            });
        // The corner is in device pixels, so the slide transform has to be dropped before the
        // image is drawn; the restore at the end brings it back.
        useDevicePixels(painter);
        drawScratchImage(painter, corner, shadow);
    } else if (painter.device()) {
        // Turned: resampled through the inverse of the painter's transform.
        thread_local std::vector<std::uint32_t> buffer;
        // Qt applies the leftmost factor first: mask pixels to slide units, then to the region's
        // place, then to the device. At resolution 0.5 with the region at (10, 20), mask pixel (4,
        // 6) becomes (8, 12), then (18, 32) in slide units.
        const QTransform maskToDevice = QTransform::fromScale(1.0 / resolution, 1.0 / resolution) *
                                        QTransform::fromTranslate(region.left(), region.top()) *
                                        device;
        const QRect bounds = reachableDevicePixels(painter);
        QPoint corner;
        const QImage shadow = placedShadow(
            painter, context, blurred, style.shadowColor,
            PlacedShadowCache::transformed(maskToDevice, bounds), &corner, [&](QPoint *at) {
                return colorizeShadowTransformed(blurred, style.shadowColor, maskToDevice, bounds,
                                                 at, buffer);
            });
        useDevicePixels(painter);
        drawScratchImage(painter, corner, shadow);
    }
    painter.restore();
}

void paintText(QPainter &painter, const TextElement &element, const QRectF &box,
               const PaintContext &context)
{
    const TextElementStyle &style = element.style();
    // A text without a positive, finite font size draws neither glyphs nor shadow; textBounds and
    // textOverflowsBox make the same test and have to agree.
    if (!isFinite(style.fontSize) || style.fontSize <= 0.0)
        return;
    const auto text = element.layout->layoutFor(box.width(), fontFamiliesOf(context));
    const QSizeF size = text->size();

    // A text taller than its box starts at the top and is cut at the bottom.
    const bool tooHigh = size.height() > box.height();
    // The tolerance keeps a line that fits exactly from being clipped because of rounding.
    const bool tooWide = text->longestLine() > box.width() + 1e-9;
    const QPointF origin = box.topLeft() + alignTextInBox(style.alignment, box.size(), size);

    painter.save();
    // Clipped only on overflow, so that a text that fits keeps glyph parts and shadow reaching
    // beyond its box. The clip is set before the shadow, which is therefore cut along with the
    // text.
    if (tooHigh || tooWide)
        painter.setClipRect(box, Qt::IntersectClip);
    // The offset alone switches the shadow on: with offset (0, 0) even a blur of 8 draws none.
    // textBounds uses the same condition.
    if (style.shadowXOffset != 0.0 || style.shadowYOffset != 0.0)
        paintTextShadow(painter, *text, origin, style, context);
    // Set after the shadow, which lies underneath and may have changed the pen.
    painter.setPen(toQColor(style.color));
    text->draw(painter, origin, largeGlyphsOf(context));
    painter.restore();
}

// A rectangle in slide units: as a rectangle while the painter keeps rectangles upright (much
// cheaper than as a path), else as a path.
void fillBox(QPainter &painter, const QRectF &rect, const QColor &color)
{
    // Callers may pass sizes that have shrunk to nothing or below; those draw nothing.
    if (rect.width() <= 0.0 || rect.height() <= 0.0)
        return;
    if (painter.deviceTransform().type() <= QTransform::TxScale) {
        painter.fillRect(rect, color);
        return;
    }
    QPainterPath path;
    path.addRect(rect);
    fillPathCoverage(painter, path, color);
}

void paintShape(QPainter &painter, const ShapeElement &shape, const QRectF &box)
{
    const double weight = isFinite(shape.lineWeight) ? shape.lineWeight : 0.0;
    const bool outlined = weight > 0.0;
    // The outline lies inside the box, like a border.
    const QRectF inner = box.adjusted(weight, weight, -weight, -weight);
    // When the outline leaves no room inside, the whole shape takes the line colour: a box 10 wide
    // with a weight of 5 has an inner width of 0.
    const bool solidOutline = outlined && (inner.width() <= 0.0 || inner.height() <= 0.0);
    const QColor fill = toQColor(shape.fill);
    const QColor line = toQColor(shape.lineColor);

    if (shape.type == ShapeElementType::square) {
        if (solidOutline) {
            fillBox(painter, box, line);
            return;
        }
        if (!outlined) {
            fillBox(painter, box, fill);
            return;
        }
        // The top and bottom bars span the full width and the side bars only the height between
        // them. For a 100 by 60 box with weight 10 the sides are 40 high. No two bars overlap, so
        // a translucent line colour is not laid twice at the corners.
        fillBox(painter, inner, fill);
        fillBox(painter, QRectF(box.left(), box.top(), box.width(), weight), line);
        fillBox(painter, QRectF(box.left(), box.bottom() - weight, box.width(), weight), line);
        fillBox(painter, QRectF(box.left(), inner.top(), weight, inner.height()), line);
        fillBox(painter, QRectF(inner.right(), inner.top(), weight, inner.height()), line);
        return;
    }

    QPainterPath ellipse;
    ellipse.addEllipse(box);
    if (solidOutline) {
        fillPathCoverage(painter, ellipse, line);
        return;
    }
    if (!outlined) {
        fillPathCoverage(painter, ellipse, fill);
        return;
    }
    QPainterPath inside;
    inside.addEllipse(inner);
    fillPathCoverage(painter, inside, fill);
    QPainterPath middle;
    // A stroke spreads half its weight to each side of its path, so the path runs half a weight
    // inside the box. With a width of 100 and weight 10 the path is 90 wide, and the stroke
    // reaches from the box's edge to the 80 wide fill.
    middle.addEllipse(box.adjusted(weight / 2.0, weight / 2.0, -weight / 2.0, -weight / 2.0));
    strokePathCoverage(painter, middle, line, weight);
}

void paintHeadshotFallback(QPainter &painter, const HeadshotFallback &fallback, const QRectF &box,
                           const PaintContext &context)
{
    QPainterPath frame;
    frame.addRoundedRect(box, kFallbackCornerRadius, kFallbackCornerRadius);
    fillPathCoverage(painter, frame, toQColor(context.theme.surfaceColor));
    // A box no larger than one border width has no room for a stroke inside it, so the border
    // colour fills the whole frame.
    if (box.width() <= kFallbackBorderWidth || box.height() <= kFallbackBorderWidth) {
        fillPathCoverage(painter, frame, toQColor(kFallbackBorderColor));
        return;
    }
    // The stroke's centre line lies 2 inside the box with radius 6, so its outer edge follows the
    // frame's radius of 8.
    const double half = kFallbackBorderWidth / 2.0;
    QPainterPath border;
    border.addRoundedRect(box.adjusted(half, half, -half, -half), kFallbackCornerRadius - half,
                          kFallbackCornerRadius - half);
    strokePathCoverage(painter, border, toQColor(kFallbackBorderColor), kFallbackBorderWidth);

    const QRectF inner = box.adjusted(kFallbackBorderWidth, kFallbackBorderWidth,
                                      -kFallbackBorderWidth, -kFallbackBorderWidth);
    const double side = std::min(inner.width(), inner.height());
    // A box wider than the border but too small for two of them, such as 6 with an inner width of
    // -2, gets its frame without an icon.
    if (!isFinite(side) || side <= 0.0)
        return;
    const QPainterPath &icon = materialIconPath(headshotFallbackIcon(fallback.reason));
    // The path is treated as lying in a unit square: it is first scaled to the side, then moved so
    // that the square is centred. A 100 by 60 box at the origin has a 92 by 52 inner area, so the
    // icon is 52 wide and starts at (24, 4).
    QTransform place;
    place.translate(inner.center().x() - side / 2.0, inner.center().y() - side / 2.0);
    place.scale(side, side);
    fillPathCoverage(painter, place.map(icon), toQColor(context.theme.iconColor));
}

// Laid out once: its text and face never change.
const LaidOutText &editingLabel()
{
    // Built on first use; C++ guarantees that only one thread runs the initialiser of a local
    // static. The very large width keeps the label on one line.
    static const std::shared_ptr<const LaidOutText> label = [] {
        TextElementStyle style;
        style.fontFamily = kFallbackFontFamily;
        style.fontSize = 24.0;
        style.alignment = TextAlign::left;
        return LaidOutText::create(QStringLiteral("Auto Layout"), style, 1e6);
    }();
    return *label;
}

void paintEditingLabel(QPainter &painter, const QRectF &box, const PaintContext &context)
{
    constexpr double inset = 4.0;
    constexpr double distance = 2.0;
    const LaidOutText &text = editingLabel();
    // The badge hangs from the box's top right corner. A text of 120 by 28 gives a badge of 128 by
    // 36, and with the box's right edge at 800 it starts at 670.
    const QSizeF size = text.size() + QSizeF(2 * inset, 2 * inset);
    const QRectF badge(box.right() - distance - size.width(), box.top() + distance, size.width(),
                       size.height());
    fillBox(painter, badge, QColor(255, 255, 255, 0x88));
    painter.setPen(Qt::black);
    text.draw(painter, badge.topLeft() + QPointF(inset, inset), largeGlyphsOf(context));
}

void paintContainer(QPainter &painter, const ContainerElement &container, const QRectF &box,
                    const PaintContext &context)
{
    const ContainerLayout layout = layoutContainer(container, box.size());
    // Items are drawn in the layout's order, found by their index in the container's item list.
    // Placed rectangles are relative to the container's corner, hence the shift, and items have no
    // rotation of their own.
    for (const PlacedContainerItem &placed : layout.placed) {
        const ContainerItem &item = container.items[placed.item];
        paintPlaced(painter, item.child.get(), placed.rect.translated(box.topLeft()), 0.0, context);
    }
    // Drawn after the items so that they do not cover it; the frame follows and lies on top of
    // both.
    if (container.isInSlideEditor)
        paintEditingLabel(painter, box, context);

    std::optional<Argb> frameColor;
    // The highlight wins over the editor's faint frame when both flags are set.
    if (container.isHighlighted)
        frameColor = context.theme.indicatorColor;
    else if (container.isInSlideEditor)
        frameColor = kEditorFrameColor;
    if (frameColor && box.width() > 0.0 && box.height() > 0.0) {
        // Inside the box, as four bars.
        const QColor color = toQColor(*frameColor);
        // Limited to half the box so opposite bars meet without overlapping and the side bars
        // never get a negative height: a box 3 wide gets bars of 1.5.
        const double w = std::min({kContainerFrameWidth, box.width() / 2.0, box.height() / 2.0});
        fillBox(painter, QRectF(box.left(), box.top(), box.width(), w), color);
        fillBox(painter, QRectF(box.left(), box.bottom() - w, box.width(), w), color);
        fillBox(painter, QRectF(box.left(), box.top() + w, w, box.height() - 2 * w), color);
        fillBox(painter, QRectF(box.right() - w, box.top() + w, w, box.height() - 2 * w), color);
    }
}

// A group's children in a stack inset by the group's padding. Each child stands a padding further
// in and is narrower by twice the horizontal paddings and lower by twice the vertical ones.
void paintGroup(QPainter &painter, const MultiChildCanvasItem &group, const QRectF &box,
                const PaintContext &context)
{
    const EdgeInsets &p = group.elementPadding;
    const QRectF inner = p.deflate(box);
    for (const LayoutBlock &block : group.blocks) {
        // The left and top paddings count twice, once in inner and once here. With paddings of 10
        // on each side and the box at 0, a child at 5 with width 100 lands at 25 with width 60.
        // viewBounds repeats this arithmetic and must match it.
        const QRectF rect(inner.x() + block.xPos + p.left, inner.y() + block.yPos + p.top,
                          block.width - 2.0 * (p.left + p.right),
                          block.height - 2.0 * (p.top + p.bottom));
        paintPlaced(painter, block.child.get(), rect, block.rotation, context);
    }
}

void paintView(QPainter &painter, const ElementView &view, const QRectF &box,
               const PaintContext &context)
{
    const QRectF content = view.padding().deflate(box);
    // The kind is chosen at compile time. One without a branch, such as EmptyBox, draws nothing
    // and causes no compile error, so a new kind needs a branch here and a matching look at
    // viewBounds.
    std::visit(
        [&](const auto &kind) {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, TextElement>)
                paintText(painter, kind, content, context);
            else if constexpr (std::is_same_v<Kind, ShapeElement>)
                paintShape(painter, kind, content);
            else if constexpr (std::is_same_v<Kind, ImageElement>)
                drawImageContained(painter, kind.file, content, context.filterQuality,
                                   shrunkPicturesOf(context),
                                   context.caches ? &context.caches->placedPictures : nullptr,
                                   !context.forCachesOnly);
            else if constexpr (std::is_same_v<Kind, HeadshotFallback>)
                paintHeadshotFallback(painter, kind, content, context);
            else if constexpr (std::is_same_v<Kind, MultiChildCanvasItem>)
                paintGroup(painter, kind, content, context);
            else if constexpr (std::is_same_v<Kind, ContainerElement>)
                paintContainer(painter, kind, content, context);
        },
        view.content());
}

// The bounds of a view placed as paintPlaced places it.
QRectF placedBounds(const ElementView *view, const QRectF &rect, double rotation, double scale)
{
    if (!view || !isFinite(rect.x()) || !isFinite(rect.y()) || !isFinite(rect.width()) ||
        !isFinite(rect.height()) || !isFinite(rotation))
        return QRectF();
    const double width = std::max(0.0, rect.width());
    const double height = std::max(0.0, rect.height());
    // Measured in the view's own coordinates, from (0, 0), then carried to the parent's by the
    // transform that paintPlaced would set on the painter.
    const QRectF local = viewBounds(*view, QRectF(0.0, 0.0, width, height), scale);
    if (local.isNull())
        return QRectF();
    QTransform place;
    if (rotation != 0.0) {
        place.translate(rect.x() + rect.width() / 2.0, rect.y() + rect.height() / 2.0);
        place.rotate(rotation * 180.0 / std::numbers::pi);
        place.translate(-rect.width() / 2.0, -rect.height() / 2.0);
    } else {
        place.translate(rect.x(), rect.y());
    }
    // The result is the upright rectangle around the turned one: 200 by 100 turned by 45 degrees
    // gives about 212 by 212.
    return place.mapRect(local);
}

// Glyphs may stand out of their line box by less than a font size; the shadow lies its offset
// away, spread by its blur as paintTextShadow spreads it.
QRectF textBounds(const TextElement &element, const QRectF &box, double scale)
{
    const TextElementStyle &style = element.style();
    if (!isFinite(style.fontSize) || style.fontSize <= 0.0)
        return QRectF();
    const double glyphs = style.fontSize;
    QRectF bounds = box.adjusted(-glyphs, -glyphs, glyphs, glyphs);
    if (style.shadowXOffset != 0.0 || style.shadowYOffset != 0.0) {
        const double blur = isFinite(style.shadowBlurRadius) ? style.shadowBlurRadius : 0.0;
        // The deviation of paintTextShadow in slide units: the half pixel it adds on screen
        // becomes 0.5 / scale here. Blur 10 at scale 2 gives 5.77 + 0.25 = 6.02. The scale must be
        // above zero.
        const double sigma = blur > 0.0 ? blur * 0.57735 + 0.5 / scale : 0.0;
        const double spread = glyphs + 3.0 * sigma + style.fontSize * 0.15 + 1.0;
        const QRectF shadow = box.translated(style.shadowXOffset, style.shadowYOffset)
                                  .adjusted(-spread, -spread, spread, spread);
        // A shadow with a non-finite offset is not painted, so it must not spoil the bounds of the
        // text either.
        if (isFinite(shadow.x()) && isFinite(shadow.y()) && isFinite(shadow.width()) &&
            isFinite(shadow.height()))
            bounds |= shadow;
    }
    return bounds;
}

// Gives the area the view may draw on, in the coordinates of the box, or a null rectangle for no
// ink. It may be too large, but one that is too small would make isUnseen drop something visible.
QRectF viewBounds(const ElementView &view, const QRectF &box, double scale)
{
    const QRectF content = view.padding().deflate(box);
    return std::visit(
        [&](const auto &kind) -> QRectF {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, EmptyBox>) {
                return QRectF();
            } else if constexpr (std::is_same_v<Kind, TextElement>) {
                return textBounds(kind, content, scale);
            } else if constexpr (std::is_same_v<Kind, MultiChildCanvasItem>) {
                const EdgeInsets &p = kind.elementPadding;
                const QRectF inner = p.deflate(content);
                // Starts null, and uniting with a null rectangle gives the other one, so children
                // without ink add nothing and an empty group stays null.
                QRectF bounds;
                for (const LayoutBlock &block : kind.blocks) {
                    const QRectF rect(inner.x() + block.xPos + p.left,
                                      inner.y() + block.yPos + p.top,
                                      block.width - 2.0 * (p.left + p.right),
                                      block.height - 2.0 * (p.top + p.bottom));
                    bounds |= placedBounds(block.child.get(), rect, block.rotation, scale);
                }
                return bounds;
            } else if constexpr (std::is_same_v<Kind, ContainerElement>) {
                // Starts from the whole box because the frame is drawn along its edges; children
                // that reach beyond it widen the bounds.
                QRectF bounds = content;
                ContainerLayout layout;
                try {
                    layout = layoutContainer(kind, content.size());
                } catch (const std::invalid_argument &) {
                    // Painting it fails the same way and draws nothing.
                    return bounds;
                }
                for (const PlacedContainerItem &placed : layout.placed)
                    bounds |= placedBounds(kind.items[placed.item].child.get(),
                                           placed.rect.translated(content.topLeft()), 0.0, scale);
                return bounds;
            } else {
                // Shapes, pictures and placeholders stay inside their box.
                return content;
            }
        },
        view.content());
}

// Sets up slide units on the painter; false when nothing is to be drawn.
bool beginSlideUnits(QPainter &painter, const PaintContext &context)
{
    // On false the painter is untouched and must not be restored. On true one save is open, which
    // the caller has to close with restore once it has drawn.
    if (!context.renderScale.isDrawable())
        return false;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(context.renderScale.renderScale, context.renderScale.renderScale);
    return true;
}

} // namespace

// The result is in slide units, not pixels. The render scale matters only for blurred shadows,
// whose half pixel of extra deviation covers more slide units at smaller scales.
QRectF paintedBounds(const LayoutBlock &block, double renderScale)
{
    if (!isFinite(renderScale) || renderScale <= 0.0)
        return QRectF();
    return placedBounds(block.child.get(),
                        QRectF(block.xPos, block.yPos, block.width, block.height), block.rotation,
                        renderScale);
}

namespace {

// Recurses together with turnsContent, so a turned block is found at any depth of nested groups
// and containers. Container items carry no rotation, so only what lies inside them is searched.
bool viewTurnsContent(const ElementView *view)
{
    if (!view)
        return false;
    if (const auto *group = view->as<MultiChildCanvasItem>())
        return std::any_of(group->blocks.begin(), group->blocks.end(),
                           [](const LayoutBlock &block) { return turnsContent(block); });
    if (const auto *container = view->as<ContainerElement>())
        return std::any_of(
            container->items.begin(), container->items.end(),
            [](const ContainerItem &item) { return viewTurnsContent(item.child.get()); });
    return false;
}

} // namespace

bool turnsContent(const LayoutBlock &block)
{
    // Compared exactly with zero, as in paintPlaced, so even a full turn of 2 pi counts as turned.
    return block.rotation != 0.0 || viewTurnsContent(block.child.get());
}

MaterialIcon headshotFallbackIcon(HeadshotFallbackReason reason)
{
    switch (reason) {
    case HeadshotFallbackReason::noTrack:
        return MaterialIcon::person;
    case HeadshotFallbackReason::noPhoto:
        return MaterialIcon::noPhotography;
    case HeadshotFallbackReason::noActor:
        return MaterialIcon::personOff;
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets compilers
    // warn when a new reason is not handled above.
    return MaterialIcon::person;
}

bool textOverflowsBox(const LayoutBlock &block, const PaintContext &context)
{
    // Only a block that is itself a text is judged; a text inside a group or container gives
    // false.
    const TextElement *text = block.child ? block.child->as<TextElement>() : nullptr;
    if (!text)
        return false;
    const TextElementStyle &style = text->style();
    if (!isFinite(style.fontSize) || style.fontSize <= 0.0)
        return false;
    // Takes off the same padding as paintView, so the text is laid out at the width it is painted
    // with and breaks into the same lines. Only the height is compared; lines that are too wide do
    // not count.
    const QRectF box = block.child->padding().deflate(block.rectangle());
    const auto laidOut = text->layout->layoutFor(box.width(), fontFamiliesOf(context));
    // What a rounding of the line heights adds is not a line the slide loses.
    return laidOut->size().height() > box.height() + 1e-6;
}

void paintBlocks(QPainter &painter, const LayoutBlockMap &blocks, const PaintContext &context)
{
    if (!beginSlideUnits(painter, context))
        return;
    // Drawn in the map's order, so later blocks cover earlier ones.
    for (const auto &entry : blocks)
        paintBlockInSlideUnits(painter, *entry.value, context);
    painter.restore();
}

void paintBlocks(QPainter &painter, const std::vector<LayoutBlock> &blocks,
                 const PaintContext &context)
{
    if (!beginSlideUnits(painter, context))
        return;
    for (const LayoutBlock &block : blocks)
        paintBlockInSlideUnits(painter, block, context);
    painter.restore();
}

void paintBlock(QPainter &painter, const LayoutBlock &block, const PaintContext &context)
{
    if (!beginSlideUnits(painter, context))
        return;
    paintBlockInSlideUnits(painter, block, context);
    painter.restore();
}

void paintElementView(QPainter &painter, const ElementView &view, const QSizeF &size,
                      const PaintContext &context)
{
    if (!beginSlideUnits(painter, context))
        return;
    // Places the view at the slide's origin without rotation; the size is in slide units and is
    // scaled like the rest.
    paintPlaced(painter, &view, QRectF(QPointF(0.0, 0.0), size), 0.0, context);
    painter.restore();
}

} // namespace tavrel
