#pragma once

#include "core/models/color_model.h"
#include "core/rendering/element_views.h"
#include "core/rendering/layout_block.h"
#include "core/rendering/material_icons.h"
#include "core/rendering/render_scale.h"

#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

class QPainter;

namespace tavrel {

struct RenderCaches;

// The colours of the application theme that slide drawings use.
struct RenderTheme
{
    // The headshot placeholder's box and the player's empty surface.
    Argb surfaceColor = 0xffffffff;
    // Around a slide frame smaller than its viewport.
    Argb scaffoldBackgroundColor = 0xfffafafa;
    // The frame of the highlighted container.
    Argb indicatorColor = 0xff00bcd4;
    // Placeholder icons.
    Argb iconColor = 0xdd000000;
};

// Whether a view whose ink lies wholly outside the device pixels the painter can reach is
// passed over. Working out where a view's ink lies costs little next to painting it, but only a
// painter that sees a small part of the slide (a band of the export's frame) gains from it.
enum class UnseenViews { painted, skipped };

// What every painting step is handed, in place of values inherited down a view tree.
struct PaintContext
{
    RenderScale renderScale;
    // None: kDefaultImageFilterQuality.
    std::optional<ImageFilterQuality> filterQuality;
    RenderTheme theme;
    // What is kept between paints, owned by the view that paints; none: nothing is kept, and
    // every paint works out again what the caches would have held, to the same pixels.
    RenderCaches *caches = nullptr;
    UnseenViews unseenViews = UnseenViews::painted;
    // Painted only for what the caches keep (PlayerFrameBands::paintPiece), its pixels thrown
    // away: a picture another thread is placing is drawn anyhow instead of waited for.
    bool forCachesOnly = false;
};

// Paints blocks in stacking order (first lowest) at the context's render scale. The painter's
// origin is the top-left corner of the slide (or of the enclosing box) in device pixels; a block
// at x stands at x times the render scale. Draws nothing for a scale that is zero, negative or
// not finite, and skips blocks whose geometry is not finite.
void paintBlocks(QPainter &painter, const LayoutBlockMap &blocks, const PaintContext &context);
void paintBlocks(QPainter &painter, const std::vector<LayoutBlock> &blocks,
                 const PaintContext &context);
void paintBlock(QPainter &painter, const LayoutBlock &block, const PaintContext &context);

// Paints one content view filling a box of the given size (slide units) whose top-left corner is
// the painter's origin, at the context's render scale.
void paintElementView(QPainter &painter, const ElementView &view, const QSizeF &size,
                      const PaintContext &context);

// Where painting the block may leave ink, slide units of the painter's slide space: its turned
// box, grown by what its content draws beyond the box (a text's glyphs and shadow, the children of
// a group or container that stand out of it). Larger than the ink, never smaller; empty for a
// block that paints nothing.
QRectF paintedBounds(const LayoutBlock &block, double renderScale);

// Whether painting the block turns any of its content: the block, or a block of a group inside
// it, has a rotation. The raster engine's edges of a turned shape depend on where the clip cuts
// the shape, so such a shape comes out exactly alike only where no clip edge crosses it.
bool turnsContent(const LayoutBlock &block);

// Whether the block is a text whose lines are higher than its box less its padding, so that the
// slide cuts the last of them off.
bool textOverflowsBox(const LayoutBlock &block, const PaintContext &context = {});

// The Material icon drawn for each reason a headshot has no photo.
MaterialIcon headshotFallbackIcon(HeadshotFallbackReason reason);

} // namespace tavrel
