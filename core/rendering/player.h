#pragma once

#include "core/models/cast_change_model.h"
#include "core/rendering/element_builder.h"
#include "core/rendering/element_painter.h"
#include "core/rendering/layout_block.h"
#include "core/rendering/slide_background.h"
#include "core/slides/slide_size_model.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPainter;

namespace tavrel {

// A slide shown at a render scale: its canvas (the placed blocks) on its background.
struct SlideViewport
{
    LayoutBlockMap blocks;
    // The slide size, slide units.
    std::int64_t width = 1920;
    std::int64_t height = 1080;
    double renderScale = 1.0;
    bool scrollable = false;
    BackgroundDecoration backgroundDecoration;
};

// The slide frame inside the given space: the slide size times the render scale, never larger
// than the space, centred in it.
QRectF slideFrameRect(const SlideViewport &viewport, const QRectF &space);

// Paints the viewport into a space in device coordinates: the space in the theme's scaffold
// colour, the slide frame with the background, and the blocks at the viewport's render scale
// centred in the frame and cut at its edges (the display-only canvas). The context's render
// scale is not used; the viewport's is. Nothing is painted for an unusable render scale.
void paintSlideViewport(QPainter &painter, const SlideViewport &viewport, const QRectF &space,
                        const PaintContext &context);

// Draws one slide of the show off screen, as the slide export and any other still picture of a
// slide need it.
struct Player
{
    SlideMap slides;
    TrackMap tracks;
    TrackRefsByName trackRefsByName;
    ActorMap actors;
    std::optional<CastChangeModel> castChange;
    // "" for none.
    std::string currentSlideId;
    // The slide size after the show's orientation.
    SlideSizeModel slideSize;
    // Pixels of the box the player fills: the slide size times the render scale.
    QSizeF renderSize{1920.0, 1080.0};
    // Screen pixels per slide unit; the slide export uses 4.
    double renderScale = 1.0;

    // The viewport of the given slide: its effective background and its elements built with
    // the player's cast, outside the editor.
    SlideViewport buildSlideViewport(const QSizeF &size, double scale, const SlideModel &slide,
                                     const SlideImageSource *images) const;
};

// Paints the player into the box (0, 0, renderSize) of the painter's coordinates. Without a
// current slide (an empty uid, or one that names no slide) it paints a blank surface with a
// sad-face icon of 32 pixels in the middle. The caches are the painting view's (none: nothing
// is kept).
void paintPlayer(QPainter &painter, const Player &player, const SlideImageSource *images,
                 std::optional<ImageFilterQuality> filterQuality = std::nullopt,
                 const RenderTheme &theme = {}, RenderCaches *caches = nullptr);

// The player's picture as an RGBA8888 image of renderSize (straight alpha, bytes R, G, B, A),
// with pictures sampled without smoothing as the slide export wants them. Null when renderSize
// is empty, not finite or too large to allocate. A frame returned earlier and no longer shared
// may be handed back as `reuse`: its memory is painted over instead of allocating 130 MB of
// fresh pages for every slide of a 4-times export. The export owns the caches it paints its
// frames with; they may be shared by the threads that render frames at the same time.
QImage renderPlayerImage(const Player &player, const SlideImageSource *images,
                         const RenderTheme &theme = {}, QImage reuse = {},
                         RenderCaches *caches = nullptr);

// The same picture still in the painter's premultiplied ARGB32 pixels (bytes B, G, R, A), for a
// caller that works on those itself; toStraightRgba8888 turns it into renderPlayerImage's
// picture. A frame handed back as `reuse` must be in those pixels too.
QImage renderPlayerFrame(const Player &player, const SlideImageSource *images,
                         const RenderTheme &theme = {}, QImage reuse = {},
                         RenderCaches *caches = nullptr);
void toStraightRgba8888(QImage &frame);

// A part of painting one band of PlayerFrameBands, for making what the caches keep: the slide's
// background, or one block of the slide.
struct FramePiece
{
    static constexpr int kBackground = -1;
    // The band's rows.
    int firstRow = 0;
    int endRow = 0;
    // The block's place in the slide's stacking order, or kBackground.
    int block = kBackground;
};

// renderPlayerFrame's frame painted a band of rows at a time, for a caller that is done with each
// band before the next (the slide export shrinks it): the 130 MB frame of a 4-times export then
// need not be in memory at once, and each band stays in the processor's cache between its
// painting and its use. The slide is built once; every band holds exactly the pixels of the same
// rows of renderPlayerFrame's frame. The player, the images and the caches must outlive it.
class PlayerFrameBands final
{
public:
    PlayerFrameBands(const Player &player, const SlideImageSource *images,
                     const RenderTheme &theme = {}, RenderCaches *caches = nullptr);

    // The frame's size in whole pixels; empty when renderPlayerFrame gives no frame.
    QSize frameSize() const { return m_frameSize; }

    // Where a band from firstRow (a row where an earlier band ended, or 0) may end: at least
    // `rows` further on, a whole number of `step`s from firstRow, or at the frame's bottom. A
    // band never ends inside the rows of a block that turns its content (turnsContent), so such
    // a block is never cut where the whole frame does not cut it. Without caches that keep
    // placed pictures as large as the frame and as every block, the band is the whole frame.
    int bandEnd(int firstRow, int rows, int step = 1) const;

    // Paints the frame's rows from firstRow on into the band, a premultiplied ARGB32 image as wide
    // as the frame and as high as the rows it takes.
    void paint(int firstRow, QImage &band) const;

    // The pieces that make what the caches keep for painting the bands that start at these rows
    // (each ending where the next starts, the last at the frame's bottom): the background once,
    // as every band lays the same copy of it, then each block in every band it reaches into.
    // Threads that paint the pieces between them fill the caches for all, each piece made by one.
    std::vector<FramePiece> warmPieces(const std::vector<int> &bandTops) const;
    // Paints the piece into a band image as tall as its band; what the image then holds is not
    // the band's pixels.
    void paintPiece(const FramePiece &piece, QImage &band) const;

private:
    const Player &m_player;
    RenderTheme m_theme;
    RenderCaches *m_caches;
    QSize m_frameSize;
    // None without a slide to show.
    std::optional<SlideViewport> m_viewport;
    // The device rows (first, end) no band may end inside: those of the blocks that turn their
    // content, or the whole frame.
    std::vector<std::pair<int, int>> m_turnedRows;
    // The device rows (first, end) each block may paint, in stacking order.
    std::vector<std::pair<int, int>> m_blockRows;
};

// The slide list's miniatures: the scale at which a slide of that size fits the frame.
double thumbnailScale(const SlideSizeModel &slideSize, const QSizeF &frame = QSizeF(100.0, 75.0));

// A miniature's viewport: the slide's elements built without artists, tracks or cast change
// (so artist texts read "Unassigned" and headshots show the no-track placeholder), on the
// slide's effective background. A uid that names no slide gives an empty, transparent viewport.
SlideViewport buildThumbnailViewport(const SlideMap &slides, const std::string &slideUid,
                                     const SlideSizeModel &slideSize, const QSizeF &frame,
                                     const SlideImageSource *images);

// The miniature painted into an image of the frame's size, the slide centred on the scaffold
// colour, with the slide list's caches.
QImage renderSlideThumbnail(const SlideMap &slides, const std::string &slideUid,
                            const SlideSizeModel &slideSize, const SlideImageSource *images,
                            const QSize &frame = QSize(100, 75), const RenderTheme &theme = {},
                            RenderCaches *caches = nullptr);

} // namespace tavrel
