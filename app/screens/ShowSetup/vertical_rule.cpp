/*
 * Fills the widget's whole rect with a divider colour read from the theme at each paint.
 */
#include "app/screens/ShowSetup/vertical_rule.h"

#include "core/theme/theme.h"

#include <QPainter>

namespace tavrel {

VerticalRule::VerticalRule(QWidget *parent) : QWidget(parent)
{
    setFixedWidth(1);
}

void VerticalRule::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), theme::colors().divider);
}

} // namespace tavrel
