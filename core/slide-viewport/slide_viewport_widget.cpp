#include "core/slide-viewport/slide_viewport_widget.h"

#include "core/slide-viewport/slide_scroller.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>

#include <cmath>

namespace tavrel {

SlideFrame::SlideFrame(QWidget *parent)
    : QWidget(parent), m_caches(std::make_unique<RenderCaches>())
{
    setAttribute(Qt::WA_NoSystemBackground);
    // It paints every pixel, so what lies beneath is not painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SlideFrame::setBackgroundDecoration(BackgroundDecoration decoration)
{
    // The editor hands the decoration over with every change of the slide; repainting the frame
    // for an unchanged one would paint the canvas over it a second time.
    const bool same = decoration.color == m_decoration.color &&
                      decoration.imageRef == m_decoration.imageRef &&
                      decoration.image.cacheKey() == m_decoration.image.cacheKey();
    m_decoration = std::move(decoration);
    if (!same)
        update();
}

void SlideFrame::setUnderlayColor(const QColor &color)
{
    if (color == m_underlay)
        return;
    m_underlay = color;
    update();
}

void SlideFrame::setRenderCacheLimits(const RenderCacheLimits &limits)
{
    m_caches = std::make_unique<RenderCaches>(limits);
}

void SlideFrame::setChild(QWidget *child)
{
    if (m_child == child)
        return;
    if (m_child)
        m_child->deleteLater();
    m_child = child;
    if (child) {
        child->setParent(this);
        child->setGeometry(rect());
        child->show();
    }
}

void SlideFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The frame paints every pixel: nothing beneath it is drawn again, so a transparent slide
    // would otherwise show whatever the window held there before. An opaque colour covers it.
    if (qAlpha(m_decoration.color) != 255)
        painter.fillRect(rect(), m_underlay);
    paintBackgroundDecoration(painter, m_decoration, QRectF(rect()), std::nullopt, m_caches.get());
}

void SlideFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_child)
        m_child->setGeometry(rect());
}

SlideViewportWidget::SlideViewportWidget(QWidget *parent)
    : QWidget(parent), m_frame(new SlideFrame), m_scroller(new SlideScroller(this))
{
    m_scroller->setFrame(m_frame);
    // The edge is drawn around the frame wherever scrolling or fitting puts it.
    m_frame->installEventFilter(this);
    layoutFrame();
}

bool SlideViewportWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_frame && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        update();
    return QWidget::eventFilter(watched, event);
}

void SlideViewportWidget::setChild(QWidget *child)
{
    m_frame->setChild(child);
}

QWidget *SlideViewportWidget::child() const
{
    return m_frame->child();
}

void SlideViewportWidget::setSlideSize(std::int64_t width, std::int64_t height)
{
    m_width = width;
    m_height = height;
    layoutFrame();
}

void SlideViewportWidget::setRenderScale(double renderScale)
{
    m_renderScale = renderScale;
    layoutFrame();
}

void SlideViewportWidget::setScrollable(bool scrollable)
{
    m_scroller->setScrollable(scrollable);
    layoutFrame();
}

void SlideViewportWidget::setBackgroundDecoration(BackgroundDecoration decoration)
{
    m_frame->setBackgroundDecoration(std::move(decoration));
}

void SlideViewportWidget::setRenderCacheLimits(const RenderCacheLimits &limits)
{
    m_frame->setRenderCacheLimits(limits);
}

void SlideViewportWidget::setScaffoldBackgroundColor(const QColor &color)
{
    m_scaffold = color;
    update();
}

void SlideViewportWidget::setFrameEdgeColor(const QColor &color)
{
    m_edge = color;
    update();
}

QSize SlideViewportWidget::frameSize() const
{
    const double scale = RenderScale{m_renderScale}.isDrawable() ? m_renderScale : 0.0;
    const double width = std::max<double>(0.0, static_cast<double>(m_width) * scale);
    const double height = std::max<double>(0.0, static_cast<double>(m_height) * scale);
    // Pixel sizes beyond what a widget can take are cut to it.
    constexpr double kMaxSide = 16777215.0;
    return QSize(static_cast<int>(std::round(std::min(width, kMaxSide))),
                 static_cast<int>(std::round(std::min(height, kMaxSide))));
}

void SlideViewportWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_scaffold);
    if (m_edge.alpha() == 0 || m_frame->size().isEmpty())
        return;
    // A line just outside the frame: the slide's extent shows whatever its own colour.
    const QRect frame(m_frame->mapTo(this, QPoint(0, 0)), m_frame->size());
    painter.setPen(QPen(m_edge, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(-1, -1, 0, 0));
}

void SlideViewportWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFrame();
}

void SlideViewportWidget::layoutFrame()
{
    m_scroller->setGeometry(rect());
    const QSize wanted = frameSize();
    if (m_scroller->isScrollable()) {
        m_frame->setFixedSize(wanted);
        return;
    }
    m_frame->setMinimumSize(0, 0);
    m_frame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_frame->setGeometry(SlideScroller::frameRect(size(), wanted, false));
}

} // namespace tavrel
