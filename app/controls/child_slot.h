#pragma once

#include <QBoxLayout>
#include <QWidget>

namespace tavrel {

// Puts next in the place of current in layout (stretched by stretch). The old child may be the
// sender of the signal that brought the new one, so it is hidden now and deleted later.
inline void replaceChild(QBoxLayout *layout, QWidget *&current, QWidget *next, int stretch = 0)
{
    if (next == current)
        return;
    if (current) {
        layout->removeWidget(current);
        current->hide();
        current->deleteLater();
    }
    current = next;
    if (current)
        layout->addWidget(current, stretch);
}

} // namespace tavrel
