#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QTransform>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class QPainter;
class QPainterPath;

namespace tavrel {

// The small marks the canvas draws over and over (the resize handles, the rotate icon),
// rasterised once per colour, size and eighth-pixel phase and then laid down pixel for pixel.
// Stroking eight antialiased circles and filling a glyph outline for each of fifty selected
// blocks cost more than painting the slide beneath them. The painter given is in device pixels.
class DecorationSprites
{
public:
    // A disc of the fill colour in a ring of the border colour, its centre and sizes in device
    // pixels, the border centred on the radius as a pen would draw it.
    void drawHandle(QPainter &painter, const QPointF &centre, double radius, double border,
                    const QColor &ring, const QColor &fill);
    // The rotate handle in its upright device box: the icon (a path given in its unit square,
    // known by its address, so it is to live as long as the sprites) filled into the box's top
    // square of the icon's height, and the trunk from there down the middle to the box's foot.
    void drawRotateHandle(QPainter &painter, const QRectF &box, double iconHeight,
                          double trunkWidth, const QPainterPath &iconPath, const QColor &color);

    // The marks of a block drawn in its own frame (a turned block's frame, trunk and icon) by
    // paint, through toDevice, a transform that turns and scales alike in both directions; block
    // is the block's box and local where the marks may leave ink, both in that frame. What paint
    // draws, measured from the box's corner, is to follow from the box's size and the colour
    // alone. paint gets an antialiased painter set up for the frame.
    void drawTurnedMarks(QPainter &painter, const QTransform &toDevice, const QRectF &block,
                         const QRectF &local, const QColor &color,
                         const std::function<void(QPainter &)> &paint);

private:
    struct Key
    {
        int kind = 0;
        const void *source = nullptr;
        std::int64_t width = 0;
        std::int64_t height = 0;
        std::int64_t border = 0;
        std::int64_t extra = 0;
        std::int64_t left = 0;
        std::int64_t top = 0;
        std::int64_t right = 0;
        std::int64_t bottom = 0;
        int phaseX = 0;
        int phaseY = 0;
        QRgb first = 0;
        QRgb second = 0;
        bool operator==(const Key &) const = default;
    };
    struct Sprite
    {
        Key key;
        QImage image;
    };

    // Lays the sprite of key (its phase taken from at) with its top-left pixel pad pixels before
    // the whole pixel of at; a new one, size and pad all round, is first painted by paint, given
    // an antialiased painter and the mark's origin in it.
    void lay(QPainter &painter, Key key, const QPointF &at, QSize size, int pad,
             const std::function<void(QPainter &, QPointF)> &paint);
    const QImage *find(const Key &key) const;
    const QImage &keep(const Key &key, QImage image);

    std::vector<Sprite> m_sprites;
    std::size_t m_bytes = 0;
};

// A frame of whole device pixels lying inside the upright device rectangle, its edges rounded to
// the nearest pixel: sharp at any position and a plain fill for the raster engine, where an
// antialiased stroke goes through the rasteriser.
void fillPixelFrame(QPainter &painter, const QRectF &rect, double width, const QColor &color);

} // namespace tavrel
