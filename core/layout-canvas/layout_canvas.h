#pragma once

#include "core/controls/gesture_cut_off_watcher.h"
#include "core/layout-canvas/canvas_hit_test.h"
#include "core/layout-canvas/layout_canvas_state.h"
#include "core/rendering/element_painter.h"
#include "core/rendering/render_caches.h"

#include <QColor>
#include <QFuture>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tavrel {

class BlockRasters;
class DecorationSprites;

// The colours of the frames and handles the canvas draws over the blocks.
struct CanvasTheme
{
    // The selection box.
    QColor secondary{0x03, 0xda, 0xc6};
    // Frames of selected blocks, handle borders and the rotate icon.
    QColor secondaryContainer{0x03, 0xda, 0xc6};
    // The fill of the resize handles.
    QColor onBackground{Qt::black};
    // Frame of the open block.
    QColor minFrame{158, 158, 158};
    // The mark of a text higher than its box.
    QColor overflow{0xd3, 0x2f, 0x2f};
};

// The view on which a slide's blocks are shown at a render scale and, when interactive,
// selected, moved, resized and rotated with the mouse. It never changes the blocks: it shows
// the gesture's result in their place and hands it to the host at the release, with every
// other report (selection, place positions, double and secondary clicks) as it happens. The
// gesture logic lives in LayoutCanvasState; this widget maps the mouse onto it, paints the
// blocks through the slide renderer and draws frames, handles, the grid and the selection box.
// A canvas that is not interactive ignores the mouse, which goes to the widget beneath.
class LayoutCanvas final : public QWidget
{
    Q_OBJECT
public:
    // Builds (or keeps) the widget shown in place of the open block; current is the one shown
    // now, or nullptr. Returning another widget replaces it; the canvas owns what it shows.
    using OpenElementBuilder =
        std::function<QWidget *(QWidget *parent, const ElementRef &ref, QWidget *current)>;

    explicit LayoutCanvas(QWidget *parent = nullptr);
    ~LayoutCanvas() override;

    void apply(LayoutCanvasViewModel config);
    const LayoutCanvasViewModel &config() const { return m_state.config(); }
    void setOpenElementBuilder(OpenElementBuilder builder);
    void setCanvasTheme(const CanvasTheme &theme);
    // The canvas paints with the caches of the context its host gives (which the host keeps
    // alive), else with its own, of these limits.
    void setPaintContext(const PaintContext &context);
    void setRenderCacheLimits(const RenderCacheLimits &limits);

    // A canvas that does not clip draws its handles and frames beyond the blocks' area: it
    // keeps this many pixels around the canvas proper, so its widget is to be that much larger
    // on every side (the canvas does this for a nested canvas it shows as the open element).
    // Positions reported to the host are those of the canvas proper.
    static constexpr int kOverflowMargin = 56;
    int overflowMargin() const;
    // The canvas proper inside the widget.
    QRect contentRect() const;

    const LayoutCanvasState &state() const { return m_state; }
    QWidget *openElementWidget() const { return m_openWidget; }

    // Paints the canvas as the widget shows it, onto any painter whose origin is the canvas's
    // top-left corner (the widget's own painting, pictures, benchmarks). Only the blocks that
    // reach the painter's clip are painted; during a gesture, and after it, they come from cached
    // pictures of each block at the device's pixel ratio.
    void paintCanvas(QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Gesture
    {
        CanvasHit target;
        QPointF lastPosition;
    };

    void press(QMouseEvent *event, bool doubleClick);
    QPointF toContent(const QPointF &widgetPosition) const;
    void endGesture();
    void cancelGesture();
    void updateCursor(const QPointF &position);
    void updateOpenElement();
    void drawDecorations(QPainter &painter, const LayoutBlockMap &blocks);

    LayoutCanvasState m_state;
    OpenElementBuilder m_openElementBuilder;
    QPointer<QWidget> m_openWidget;
    CanvasTheme m_theme;
    PaintContext m_paintContext;
    std::unique_ptr<RenderCaches> m_caches;
    std::optional<Gesture> m_gesture;
    ElementRef m_lastPressedBlock;
    std::unique_ptr<BlockRasters> m_rasters;
    std::unique_ptr<DecorationSprites> m_sprites;
    // The built-in fonts registered beside the first paint of an editing canvas, not in it.
    QFuture<void> m_warmUp;
    bool m_warmUpStarted = false;
    // Last, so that it stops watching before the rest of the canvas goes.
    GestureCutOffWatcher m_cutOff;
};

} // namespace tavrel
