/*
 * Shows a frame widget in one of two containers, a scroll area or a plain widget, of which only
 * the one for the current mode is visible. An event filter on the frame and its descendant widgets
 * sees mouse presses and releases: a press locks wheel and key scrolling and starts the cut-off
 * watcher, while a release, the watcher's report or a call to setScrollable unlocks it.
 */
#include "core/slide-viewport/slide_scroller.h"

#include <QChildEvent>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace tavrel {

namespace {

// A scroll area that lets its owner switch scrolling off: wheel and keys then do nothing.
class LockableScrollArea final : public QScrollArea
{
public:
    explicit LockableScrollArea(QWidget *parent) : QScrollArea(parent) {}
    bool locked = false;

protected:
    bool viewportEvent(QEvent *event) override
    {
        // Returning true marks the wheel event as handled, so the base class never turns it into a
        // scroll.
        if (locked && event->type() == QEvent::Wheel)
            return true;
        return QScrollArea::viewportEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (locked)
            return;
        QScrollArea::keyPressEvent(event);
    }
};

} // namespace

SlideScroller::SlideScroller(QWidget *parent)
    : QWidget(parent), m_cutOff(this, [this](GestureCutOff) { setScrollEnabled(true); })
{
    m_plain = new QWidget(this);
    auto *area = new LockableScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setAlignment(Qt::AlignCenter);
    area->setWidgetResizable(false);
    area->setBackgroundRole(QPalette::NoRole);
    area->viewport()->setAutoFillBackground(false);
    area->hide();
    m_area = area;
}

SlideScroller::~SlideScroller() = default;

// A 1000x300 frame in an 800x600 space becomes 800x300 at (0, 150) when not scrollable. When
// scrollable it stays 1000x300, and left is held at 0 instead of -100. Negative sizes count as 0.
QRect SlideScroller::frameRect(const QSize &space, const QSize &frame, bool scrollable)
{
    QSize size = frame;
    if (!scrollable)
        size = size.boundedTo(space);
    size = size.expandedTo(QSize(0, 0));
    const int left = std::max(0, (space.width() - size.width()) / 2);
    const int top = std::max(0, (space.height() - size.height()) / 2);
    return QRect(QPoint(left, top), size);
}

void SlideScroller::setFrame(QWidget *frame)
{
    if (m_frame && m_frame != frame)
        watchFrameTree(m_frame, false);
    m_frame = frame;
    if (frame)
        watchFrameTree(frame, true);
    // Runs again with the unchanged mode to put the new frame into the container that is showing.
    setScrollable(m_scrollable);
}

void SlideScroller::setScrollable(bool scrollable)
{
    m_scrollable = scrollable;
    auto *area = static_cast<LockableScrollArea *>(m_area);
    if (m_frame) {
        if (scrollable) {
            // Without this check a repeated call would pull the frame out of the area and lose its
            // scroll position.
            if (area->widget() != m_frame) {
                m_frame->setParent(nullptr);
                area->setWidget(m_frame);
            }
        } else {
            // takeWidget makes the area give up ownership, so the frame can move to m_plain.
            if (area->widget() == m_frame)
                area->takeWidget();
            m_frame->setParent(m_plain);
            // setParent hides a widget, so it has to be shown again.
            m_frame->show();
        }
    }
    area->setVisible(scrollable);
    m_plain->setVisible(!scrollable);
    setScrollEnabled(true);
    layoutFrame();
}

void SlideScroller::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
    if (enabled)
        m_cutOff.stop();
    else
        m_cutOff.start();
    auto *area = static_cast<LockableScrollArea *>(m_area);
    area->locked = !enabled;
}

void SlideScroller::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFrame();
}

void SlideScroller::layoutFrame()
{
    // The frame's size is its owner's; the scroll area places it when scrollable.
    m_area->setGeometry(rect());
    m_plain->setGeometry(rect());
}

bool SlideScroller::isOnFrame(QObject *object) const
{
    if (!m_frame || !object || !object->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(object);
    // isAncestorOf stops at window borders, so a press in a popup of the frame does not lock
    // scrolling.
    return widget == m_frame || m_frame->isAncestorOf(widget);
}

void SlideScroller::watchFrameTree(QObject *object, bool watch)
{
    // Installing the same filter twice does not make it run twice, so a subtree that is already
    // watched may be passed again.
    if (watch)
        object->installEventFilter(this);
    else
        object->removeEventFilter(this);
    for (QObject *child : object->children()) {
        if (child->isWidgetType())
            watchFrameTree(child, watch);
    }
}

bool SlideScroller::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        // Widgets added to the frame later (the open element, nested canvases) are watched too.
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            watchFrameTree(child, true);
    }
    if (m_scrollable) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (isOnFrame(watched))
                setScrollEnabled(false);
            break;
        case QEvent::MouseButtonRelease:
            // A release that never comes back here is a cut-off, which the watcher reports.
            setScrollEnabled(true);
            break;
        default:
            break;
        }
    }
    // The base returns false, so the frame's widgets still receive the events seen here.
    return QWidget::eventFilter(watched, event);
}

} // namespace tavrel
