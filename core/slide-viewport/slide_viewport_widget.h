#pragma once

#include "core/rendering/render_caches.h"
#include "core/rendering/render_scale.h"
#include "core/rendering/slide_background.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace tavrel {

class SlideScroller;

// The slide frame: the slide's background behind its canvas, which fills the frame.
class SlideFrame final : public QWidget
{
    Q_OBJECT
public:
    explicit SlideFrame(QWidget *parent = nullptr);

    void setBackgroundDecoration(BackgroundDecoration decoration);
    // What shows where the decoration leaves the slide transparent (or no slide is shown).
    void setUnderlayColor(const QColor &color);
    const BackgroundDecoration &backgroundDecoration() const { return m_decoration; }
    // The background picture is shrunk for the frame with the frame's own caches.
    void setRenderCacheLimits(const RenderCacheLimits &limits);
    // The frame owns the child and keeps it over its whole area.
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    BackgroundDecoration m_decoration;
    QColor m_underlay{0xfa, 0xfa, 0xfa};
    std::unique_ptr<RenderCaches> m_caches;
    QPointer<QWidget> m_child;
};

// The frame in which a slide is shown at a render scale: the slide frame of the slide size
// times the scale, centred on the scaffold colour; in the editor it scrolls when it is larger
// than the viewport (never larger than the viewport otherwise).
class SlideViewportWidget final : public QWidget
{
    Q_OBJECT
public:
    explicit SlideViewportWidget(QWidget *parent = nullptr);

    // The slide's canvas; the viewport owns it.
    void setChild(QWidget *child);
    QWidget *child() const;
    // The slide size in slide units.
    void setSlideSize(std::int64_t width, std::int64_t height);
    void setRenderScale(double renderScale);
    RenderScale renderScale() const { return RenderScale{m_renderScale}; }
    void setScrollable(bool scrollable);
    void setBackgroundDecoration(BackgroundDecoration decoration);
    // Around the frame; a transparent slide still shows the light underlay beneath it.
    void setScaffoldBackgroundColor(const QColor &color);
    // A line of this colour is drawn just outside the frame; transparent (the default): none.
    void setFrameEdgeColor(const QColor &color);
    // Of the frame's caches; the canvas shown in it has its own.
    void setRenderCacheLimits(const RenderCacheLimits &limits);

    SlideFrame *frame() const { return m_frame; }
    SlideScroller *scroller() const { return m_scroller; }
    // The frame's size before it is fitted to the viewport, pixels.
    QSize frameSize() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutFrame();

    std::int64_t m_width = 1920;
    std::int64_t m_height = 1080;
    double m_renderScale = 1.0;
    QColor m_scaffold{0xfa, 0xfa, 0xfa};
    QColor m_edge{Qt::transparent};
    SlideFrame *m_frame = nullptr;
    SlideScroller *m_scroller = nullptr;
};

} // namespace tavrel
