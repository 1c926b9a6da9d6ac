/*
 * Filters the events of a widget and its descendants to tell when the focus leaves the whole
 * group. watch covers the widgets present at construction, ChildAdded those that come later, and a
 * FocusOut calls back only if holdsFocus finds the focus outside.
 */
#include "app/controls/blur_listener.h"

#include "app/controls/guarded_call.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>

namespace tavrel {

BlurListener::BlurListener(QWidget *child, std::function<void()> onBlur)
    : QObject(child), m_child(child), m_onBlur(std::move(onBlur))
{
    watch(child);
}

void BlurListener::watch(QWidget *widget)
{
    // Qt moves a filter that is installed twice instead of doubling it, so a child added again
    // still reports once.
    widget->installEventFilter(this);
    for (QWidget *inner : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        watch(inner);
}

bool BlurListener::holdsFocus() const
{
    // Qt names the new focus widget before it sends the focus-out event.
    const QWidget *focus = QApplication::focusWidget();
    return focus && m_child && (focus == m_child || m_child->isAncestorOf(focus));
}

bool BlurListener::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // Children that are not widgets cast to null and are skipped.
        if (auto *added = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            watch(added);
        break;
    case QEvent::FocusOut:
        if (!holdsFocus())
            controls::callGuarded("the blur callback of a field", m_onBlur);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tavrel
