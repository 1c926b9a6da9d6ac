/*
 * Draws the canvas's handles and turned marks from a cache of small images, and upright frames as
 * plain fills. Each draw method describes its mark in a key and hands lay a painting function; lay
 * adds the pixel phase, looks the key up, and runs the function only when no image matches.
 * Whatever changes a mark's pixels must therefore be in its key, or a stale image is drawn.
 */
#include "core/layout-canvas/decoration_sprites.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace tavrel {

namespace {

// Positions are rounded to an eighth of a pixel, so a mark lands at most a sixteenth off in each
// direction and needs at most 64 images for its phases.
constexpr int kPhases = 8;
// Every colour, size and phase in use at once fits many times over; beyond it the marks of an
// old theme or pixel ratio are dropped.
constexpr std::size_t kMaxSprites = 256;
// The marks of turned blocks are as large as the blocks.
constexpr std::size_t kMaxSpriteBytes = 64u * 1024u * 1024u;

// Measures are compared as whole 64ths of a pixel, so tiny floating-point differences still find
// the same sprite: 5.0 and 5.001 both become 320.
std::int64_t fixed(double value)
{
    return std::llround(value * 64.0);
}

// Splits a device coordinate into the whole pixel and the eighth-pixel phase within it.
void split(double value, int &whole, int &phase)
{
    // Rounding comes before the split, so a phase of 8 carries into the next pixel: 10.3 gives
    // pixel 10, phase 2, and 10.97 gives pixel 11, phase 0. Floor keeps the phase positive below
    // zero: -0.3 gives pixel -1, phase 6.
    const double steps = std::round(value * kPhases);
    const double pixel = std::floor(steps / kPhases);
    whole = static_cast<int>(pixel);
    phase = static_cast<int>(steps - pixel * kPhases);
}

} // namespace

const QImage *DecorationSprites::find(const Key &key) const
{
    for (const Sprite &sprite : m_sprites) {
        if (sprite.key == key)
            return &sprite.image;
    }
    return nullptr;
}

// Going over either limit empties the whole cache before the new image is added, so one image
// above the byte limit is still kept. The returned reference lasts only until the next call, which
// may clear or reallocate the vector.
const QImage &DecorationSprites::keep(const Key &key, QImage image)
{
    const auto bytes = static_cast<std::size_t>(std::max<qsizetype>(0, image.sizeInBytes()));
    if (m_sprites.size() >= kMaxSprites || m_bytes + bytes > kMaxSpriteBytes) {
        m_sprites.clear();
        m_bytes = 0;
    }
    m_bytes += bytes;
    m_sprites.push_back(Sprite{key, std::move(image)});
    return m_sprites.back().image;
}

void DecorationSprites::lay(QPainter &painter, Key key, const QPointF &at, QSize size, int pad,
                            const std::function<void(QPainter &, QPointF)> &paint)
{
    int x = 0;
    int y = 0;
    split(at.x(), x, key.phaseX);
    split(at.y(), y, key.phaseY);
    const QImage *image = find(key);
    if (!image) {
        QImage drawn(size.width() + 2 * pad, size.height() + 2 * pad,
                     QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter sprite(&drawn);
        sprite.setRenderHint(QPainter::Antialiasing);
        paint(sprite,
              QPointF(pad + double(key.phaseX) / kPhases, pad + double(key.phaseY) / kPhases));
        // The painter must let go of the image before it is moved into the cache.
        sprite.end();
        image = &keep(key, std::move(drawn));
    }
    painter.drawImage(QPoint(x - pad, y - pad), *image);
}

void DecorationSprites::drawHandle(QPainter &painter, const QPointF &centre, double radius,
                                   double border, const QColor &ring, const QColor &fill)
{
    Key key;
    key.kind = 1;
    key.width = fixed(radius);
    key.height = key.width;
    key.border = fixed(border);
    key.first = ring.rgba();
    key.second = fill.rgba();
    // A sprite of one pixel with room for the disc all round it: the whole pixel of the centre
    // is the sprite's middle.
    const int half = static_cast<int>(std::ceil(radius + border / 2.0)) + 1;
    lay(painter, key, centre, QSize(1, 1), half, [&](QPainter &sprite, QPointF origin) {
        sprite.setPen(QPen(ring, border));
        sprite.setBrush(fill);
        sprite.drawEllipse(origin, radius, radius);
    });
}

void DecorationSprites::drawRotateHandle(QPainter &painter, const QRectF &box, double iconHeight,
                                         double trunkWidth, const QPainterPath &iconPath,
                                         const QColor &color)
{
    // The icon is told apart by its address alone: changing the path in place would go on drawing
    // the old picture.
    Key key;
    key.kind = 2;
    key.source = &iconPath;
    key.width = fixed(box.width());
    key.height = fixed(box.height());
    key.border = fixed(trunkWidth);
    key.extra = fixed(iconHeight);
    key.first = color.rgba();
    // Room for the trunk's round cap below the box.
    const int pad = static_cast<int>(std::ceil(trunkWidth / 2.0)) + 1;
    const QSize size(static_cast<int>(std::ceil(box.width())),
                     static_cast<int>(std::ceil(box.height())));
    lay(painter, key, box.topLeft(), size, pad, [&](QPainter &sprite, QPointF origin) {
        const double middle = origin.x() + box.width() / 2.0;
        sprite.setPen(QPen(color, trunkWidth, Qt::SolidLine, Qt::RoundCap));
        sprite.drawLine(QPointF(middle, origin.y() + iconHeight),
                        QPointF(middle, origin.y() + box.height()));
        if (!iconPath.isEmpty()) {
            QTransform place;
            // The scale applies to the path first and the shift second, so the unit square's far
            // corner lands at the box's width and the icon's height from the origin.
            place.translate(origin.x(), origin.y());
            place.scale(box.width(), iconHeight);
            sprite.fillPath(place.map(iconPath), color);
        }
    });
}

void DecorationSprites::drawTurnedMarks(QPainter &painter, const QTransform &toDevice,
                                        const QRectF &block, const QRectF &local,
                                        const QColor &color,
                                        const std::function<void(QPainter &)> &paint)
{
    // Measured from the block's corner, so that a block that moves keeps its sprite.
    const QPointF corner = block.topLeft();
    const QRectF fromCorner = local.translated(-corner);
    // The translation is left out because lay supplies the position; only turn and scale shape the
    // image.
    const QTransform turn(toDevice.m11(), toDevice.m12(), toDevice.m21(), toDevice.m22(), 0.0, 0.0);
    const QRectF reach = turn.mapRect(fromCorner);
    Key key;
    key.kind = 3;
    key.width = fixed(block.width());
    key.height = fixed(block.height());
    // The turn and scale, finer than the other measures: a sprite is as wide as a block.
    key.border = std::llround(toDevice.m11() * 65536.0);
    key.extra = std::llround(toDevice.m12() * 65536.0);
    key.left = fixed(fromCorner.left());
    key.top = fixed(fromCorner.top());
    key.right = fixed(fromCorner.right());
    key.bottom = fixed(fromCorner.bottom());
    key.first = color.rgba();
    const QSize size(static_cast<int>(std::ceil(reach.width())),
                     static_cast<int>(std::ceil(reach.height())));
    lay(painter, key, toDevice.map(corner) + reach.topLeft(), size, 2,
        [&](QPainter &sprite, QPointF origin) {
            // Applied from left to right: the block's corner moves to zero, the turn is made, and
            // the top left of the turned marks moves to the sprite's origin. paint can thus go on
            // using the block's own coordinates.
            sprite.setTransform(
                QTransform::fromTranslate(-corner.x(), -corner.y()) * turn *
                QTransform::fromTranslate(origin.x() - reach.left(), origin.y() - reach.top()));
            paint(sprite);
        });
}

void fillPixelFrame(QPainter &painter, const QRectF &rect, double width, const QColor &color)
{
    // The edges are rounded rather than the size, so rectangles sharing an edge agree on its
    // pixel. From 10.4 to 20.6 becomes 10 to 21, 11 pixels wide.
    const int left = static_cast<int>(std::lround(rect.left()));
    const int top = static_cast<int>(std::lround(rect.top()));
    const int right = static_cast<int>(std::lround(rect.right()));
    const int bottom = static_cast<int>(std::lround(rect.bottom()));
    const int line = std::max(1, static_cast<int>(std::lround(width)));
    const int w = right - left;
    const int h = bottom - top;
    if (w <= 0 || h <= 0)
        return;
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // When opposite lines would meet or overlap, the whole rectangle is filled. With lines of 2
    // pixels this holds up to a width or height of 4.
    if (w <= 2 * line || h <= 2 * line) {
        painter.fillRect(QRect(left, top, w, h), color);
    } else {
        painter.fillRect(QRect(left, top, w, line), color);
        painter.fillRect(QRect(left, bottom - line, w, line), color);
        // The side lines stop short of the top and bottom ones, so a translucent colour is not
        // laid twice at the corners.
        painter.fillRect(QRect(left, top + line, line, h - 2 * line), color);
        painter.fillRect(QRect(right - line, top + line, line, h - 2 * line), color);
    }
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

} // namespace tavrel
