#include "app/controls/properties_drawer.h"

#include "app/controls/child_slot.h"

#include "core/theme/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tavrel {

PropertiesDrawer::PropertiesDrawer(QWidget *parent, int width) : QWidget(parent)
{
    setFixedWidth(width);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

void PropertiesDrawer::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), theme::colors().background);
}

void PropertiesDrawer::setChild(QWidget *child)
{
    replaceChild(static_cast<QBoxLayout *>(layout()), m_child, child, 1);
}

} // namespace tavrel
