/*
 * A fixed-width column that paints its own background and holds one replaceable child, with a
 * separate helper that gives a scroll area a narrower vertical bar.
 */
#include "app/controls/properties_drawer.h"

#include "app/controls/child_slot.h"

#include "core/theme/theme.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tavrel {

namespace {

class DrawerScrollBarStyle final : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        if (metric == PM_ScrollBarExtent)
            return kDrawerScrollBarWidth;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

void useDrawerScrollBar(QAbstractScrollArea *area)
{
    QScrollBar *bar = area->verticalScrollBar();
    auto *style = new DrawerScrollBarStyle;
    // QWidget::setStyle does not take ownership, so the bar is made the parent and the style is
    // deleted with it.
    style->setParent(bar);
    bar->setStyle(style);
}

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
    // The cast relies on the QVBoxLayout installed by the constructor; a layout of another kind
    // there would make it undefined behaviour.
    replaceChild(static_cast<QBoxLayout *>(layout()), m_child, child, 1);
}

} // namespace tavrel
