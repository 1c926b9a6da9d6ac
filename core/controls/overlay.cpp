/*
 * Covers a window with a child widget that holds a view, takes the keyboard focus and closes on
 * Escape or on a press beside the view. showOverlay() builds and shows it; closeOverlay() hides
 * it, gives the focus back, emits closed() and then schedules deletion.
 */
#include "core/controls/overlay.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tavrel {

// The focused widget is remembered here, before showOverlay() moves the focus to the barrier. The
// filter on the window keeps the barrier as large as the window when that is resized.
OverlayBarrier::OverlayBarrier(QWidget *window)
    : QWidget(window), m_opener(QApplication::focusWidget())
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    if (window) {
        setGeometry(window->rect());
        window->installEventFilter(this);
    }
}

OverlayBarrier *OverlayBarrier::of(const QWidget *view)
{
    for (const QWidget *w = view; w; w = w->parentWidget()) {
        if (auto *barrier = qobject_cast<OverlayBarrier *>(const_cast<QWidget *>(w)))
            return barrier;
    }
    return nullptr;
}

void OverlayBarrier::closeOverlay()
{
    // Hiding can run focus-out code that asks to close again; the flag makes such a nested call do
    // nothing, so closed() is emitted once.
    if (m_closing)
        return;
    m_closing = true;
    // This has to be read before hide(), which moves the focus. Focus that was already elsewhere
    // outside the barrier is left where it is.
    QWidget *focus = QApplication::focusWidget();
    const bool focusInside = focus && (focus == this || isAncestorOf(focus));
    // Hiding moves a focus held inside on to the next widget in the chain; a field there
    // stores what was typed into it as it goes.
    hide();
    if ((focusInside || !QApplication::focusWidget()) && m_opener && m_opener->isVisible() &&
        m_opener->isEnabled())
        m_opener->setFocus(Qt::PopupFocusReason);
    emit closed();
    // Deletion waits for the event loop because this may be running inside the barrier's own mouse
    // or key handler.
    deleteLater();
}

void OverlayBarrier::mousePressEvent(QMouseEvent *event)
{
    // Presses on the view are the view's; this one fell beside it.
    event->accept();
    closeOverlay();
}

void OverlayBarrier::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeOverlay();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool OverlayBarrier::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

OverlayBarrier *showOverlay(const std::function<QWidget *(OverlayBarrier *barrier)> &builder,
                            QWidget *context)
{
    if (!context)
        return nullptr;
    auto *barrier = new OverlayBarrier(context->window());
    if (QWidget *view = builder ? builder(barrier) : nullptr) {
        if (view->parentWidget() != barrier)
            view->setParent(barrier);
        view->show();
    }
    barrier->show();
    barrier->raise();
    barrier->setFocus(Qt::PopupFocusReason);
    return barrier;
}

} // namespace tavrel
