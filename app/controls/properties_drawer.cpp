#include "app/controls/properties_drawer.h"

#include "app/theme/theme.h"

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
    if (child == m_child)
        return;
    if (m_child) {
        layout()->removeWidget(m_child);
        m_child->hide();
        m_child->deleteLater();
    }
    m_child = child;
    if (m_child)
        static_cast<QVBoxLayout *>(layout())->addWidget(m_child, 1);
}

} // namespace tavrel
