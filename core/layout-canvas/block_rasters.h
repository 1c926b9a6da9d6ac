#pragma once

#include "core/rendering/element_painter.h"
#include "core/rendering/layout_block.h"

#include <QImage>
#include <QMetaObject>
#include <QPoint>

#include <cstddef>
#include <list>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

class QPainter;

namespace tavrel {

// Blocks drawn once into pictures of device pixels and then laid down pixel for pixel, for the
// frames of a gesture: each frame repaints where the moved blocks were and are, and painting the
// blocks there again (turned photos resampled, glyphs and outlines filled) costs many times a
// copy. A picture is kept for what decides its pixels: the block's view (shared and never
// changed, so the same pointer is the same content), its size and rotation, the render scale,
// the device's scale and where within a device pixel the block's corner falls. A block moved by
// whole device pixels, as a drag on the grid at render scale 1 moves it, uses the same picture.
// The pictures are composited as a layer is, so they differ from painting the block directly by
// a rounding at most. Pictures of views no longer shown, and all of them when fonts are added or
// removed, are dropped.
class BlockRasters final
{
public:
    static constexpr std::size_t kDefaultBudgetBytes = 128u * 1024u * 1024u;

    explicit BlockRasters(std::size_t budgetBytes = kDefaultBudgetBytes);
    ~BlockRasters();
    BlockRasters(const BlockRasters &) = delete;
    BlockRasters &operator=(const BlockRasters &) = delete;

    // When a missing picture is made: at once, only for a picture asked for before (a block
    // in motion, which at most scales lands on another fraction of a pixel at every step, and
    // one being resized or turned takes another picture every frame), or never (a still canvas
    // uses the pictures a gesture left, and paints the rest directly).
    enum class Making { now, whenAskedAgain, never };

    // Draws the block as paintBlock would with the context, from its picture. False, with
    // nothing drawn, where there is no picture and none is made now, or a picture does not fit:
    // a painter that is not a raster engine's or whose transform turns or mirrors, a block whose
    // geometry is not finite or whose picture would be too large.
    bool paint(QPainter &painter, const LayoutBlock &block, const PaintContext &context,
               Making making = Making::now);

    // Makes the missing pictures of the picture blocks among these at once, side by side on
    // worker threads, as paint would make them one after another on this painter: a first
    // paint of many photos costs a fraction of painting them in turn.
    void prepare(const QPainter &painter, const std::vector<LayoutBlock> &blocks,
                 const PaintContext &context);

    // Keeps only the pictures of the views among the blocks.
    void keepOnly(const LayoutBlockMap &blocks);
    void clear();

    std::size_t bytes() const { return m_bytes; }
    std::size_t count() const { return m_rasters.size(); }

private:
    struct Key
    {
        std::shared_ptr<const ElementView> child;
        double width = 0.0;
        double height = 0.0;
        double rotation = 0.0;
        double renderScale = 0.0;
        double deviceScaleX = 0.0;
        double deviceScaleY = 0.0;
        double phaseX = 0.0;
        double phaseY = 0.0;
        bool operator==(const Key &) const = default;
    };
    struct Raster
    {
        Key key;
        QImage image;
        // From the whole device pixel of the block's corner to the picture's top-left pixel.
        QPoint offset;
    };

    // A block's key on a painter and the whole device pixel of its corner.
    struct Placed
    {
        Key key;
        QPoint whole;
    };

    static std::optional<Placed> place(const QPainter &painter, const LayoutBlock &block,
                                       const PaintContext &context);
    // Any thread may make a picture; none when it does not fit.
    static std::optional<Raster> make(const Key &key, const LayoutBlock &block,
                                      const PaintContext &context);
    std::list<Raster>::iterator keep(Raster raster);
    void dropIfFontsChanged();

    const std::size_t m_budgetBytes;
    // Most recently used first.
    std::list<Raster> m_rasters;
    std::size_t m_bytes = 0;
    // Pictures asked for under Making::whenAskedAgain and not made yet, the latest last.
    std::vector<Key> m_asked;
    std::shared_ptr<bool> m_fontsChanged;
    QMetaObject::Connection m_fontWatch;
};

} // namespace tavrel
