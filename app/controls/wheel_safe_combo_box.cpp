#include "app/controls/wheel_safe_combo_box.h"

#include <QWheelEvent>

namespace tavrel {

WheelSafeComboBox::WheelSafeComboBox(QWidget *parent) : QComboBox(parent)
{
    // Focus by a click or Tab only: a wheel step must not take it either.
    setFocusPolicy(Qt::StrongFocus);
}

void WheelSafeComboBox::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

} // namespace tavrel
