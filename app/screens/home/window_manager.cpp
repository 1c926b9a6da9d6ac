/*
 * Watches the desktop window through WindowControl and turns its events into callbacks. The
 * constructor installs the event filter and the close handler at once and leaves setUp() to the
 * event loop. Resize and state changes pass through eventFilter() into the debounce, which reports
 * the later sizes.
 */
#include "app/screens/home/window_manager.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <iostream>

namespace tavrel {

namespace {

QSizeF sizeOf(const QWidget &window)
{
    return QSizeF(window.size());
}

} // namespace

WindowManager::WindowManager(WindowControl &window, Clock &clock, Callbacks callbacks,
                             QObject *parent)
    : QObject(parent), m_window(window), m_callbacks(std::move(callbacks)),
      m_debounce(clock, [this](const QSizeF &size) {
          if (m_callbacks.onWindowSizeChanged)
              m_callbacks.onWindowSizeChanged(size);
      })
{
    m_window.windowWidget().installEventFilter(this);
    QTimer::singleShot(0, this, &WindowManager::setUp);
    m_window.setCloseHandler([this](std::function<void()> destroyWindow) {
        if (m_callbacks.onClose)
            m_callbacks.onClose(std::move(destroyWindow));
    });
}

WindowManager::~WindowManager()
{
    // Both hooks point at this object, so they have to come off before it is gone.
    m_window.setCloseHandler({});
    m_window.windowWidget().removeEventFilter(this);
}

void WindowManager::setUp()
{
    QWidget &window = m_window.windowWidget();
    // Returning here also leaves onWindowSizeSettled uncalled.
    if (window.width() == 0 && window.height() == 0) {
        std::cout << "Warning: the window size read back as 0 by 0; the window keeps its size."
                  << std::endl;
        return;
    }
    window.setMinimumSize(kMinimumWidth, kMinimumHeight);
    // The OR keeps the state flags that are already set and only adds the maximised one.
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    const QSizeF size = sizeOf(window);
    m_debounce.setLastSize(size);
    if (m_callbacks.onWindowSizeSettled)
        m_callbacks.onWindowSizeSettled(size);
}

bool WindowManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window.windowWidget() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange))
        m_debounce.sizeChanged(sizeOf(m_window.windowWidget()));
    // The base class returns false, so the window still handles the event itself.
    return QObject::eventFilter(watched, event);
}

} // namespace tavrel
