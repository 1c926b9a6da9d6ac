#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QWidget>

namespace tavrel::testing {

// Runs what is queued on the event loop now (watcher callouts, panel continuations, deferred
// deletes of closed cards) without waiting for anything else.
inline void drainEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The visible child of root with that object name, or null.
template <class W = QWidget> W *shown(const QWidget *root, const QString &name)
{
    for (W *widget : root->findChildren<W *>(name)) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace tavrel::testing
