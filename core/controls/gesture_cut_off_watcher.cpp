/*
 * Between start() and stop() an application-wide event filter looks for signs that a held press
 * will not get its release. The first sign goes through cutOff(), which ends the watch before
 * calling the handler, so one start() yields at most one report. The filter only observes: it
 * hands each event to the base class, which lets it through to its receiver.
 */
#include "core/controls/gesture_cut_off_watcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>

namespace tavrel {

GestureCutOffWatcher::GestureCutOffWatcher(QWidget *widget, Handler onCutOff)
    : m_widget(widget), m_onCutOff(std::move(onCutOff))
{
    if (widget) {
        // A widget destroyed while its press is held is cut off like a hidden one.
        connect(widget, &QObject::destroyed, this, [this] {
            if (m_watching)
                cutOff(GestureCutOff::hidden);
        });
    }
}

GestureCutOffWatcher::~GestureCutOffWatcher()
{
    stop();
}

void GestureCutOffWatcher::start()
{
    // The flag is set only once the filter is really installed, so without a widget or an
    // application the watcher stays idle.
    if (m_watching || !m_widget)
        return;
    if (QCoreApplication *app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        m_watching = true;
    }
}

void GestureCutOffWatcher::stop()
{
    if (!m_watching)
        return;
    m_watching = false;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

// Stopping comes first, so a handler that calls start() begins a fresh watch that is not undone
// here. The handler runs from a local copy, which keeps the callable and its captures alive until
// it returns.
void GestureCutOffWatcher::cutOff(GestureCutOff kind)
{
    stop();
    // The handler may delete this watcher; nothing of it is used afterwards.
    if (const Handler handler = m_onCutOff)
        handler(kind);
}

bool GestureCutOffWatcher::isInWidget(QObject *object) const
{
    if (!m_widget || !object || !object->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(object);
    return widget == m_widget || m_widget->isAncestorOf(widget);
}

bool GestureCutOffWatcher::eventFilter(QObject *watched, QEvent *event)
{
    // Installed only while watching, so nothing here asks whether a press is held.
    if (!m_widget)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Show:
        if (watched->isWidgetType()) {
            const auto *shown = static_cast<QWidget *>(watched);
            // Only top-level popups count; a tooltip or other child widget appearing during the
            // press does not end it.
            if (shown->isWindow() && shown->windowType() == Qt::Popup)
                cutOff(GestureCutOff::popup);
        }
        break;
    case QEvent::ApplicationStateChange:
        if (static_cast<QApplicationStateChangeEvent *>(event)->applicationState() !=
            Qt::ApplicationActive)
            cutOff(GestureCutOff::deactivated);
        break;
    case QEvent::WindowDeactivate:
        if (watched == m_widget->window())
            cutOff(GestureCutOff::deactivated);
        break;
    case QEvent::ActivationChange:
        // This event comes for gaining activation as well as for losing it, hence the check of the
        // present state.
        if (watched == m_widget && !m_widget->isActiveWindow())
            cutOff(GestureCutOff::deactivated);
        break;
    case QEvent::Hide:
        if (watched == m_widget)
            cutOff(GestureCutOff::hidden);
        break;
    case QEvent::MouseMove:
        if (static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton && isInWidget(watched))
            cutOff(GestureCutOff::lostRelease);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tavrel
