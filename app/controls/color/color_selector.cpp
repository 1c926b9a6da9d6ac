#include "app/controls/color/color_selector.h"

#include <QMouseEvent>
#include <QPainter>

namespace tavrel {

ColorSelector::ColorSelector(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("colorSelector"));
    setFixedSize(24, 24);
    setCursor(Qt::PointingHandCursor);
}

ColorSelector::~ColorSelector() = default;

void ColorSelector::setColor(Argb color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void ColorSelector::setEnableAlpha(bool enableAlpha)
{
    m_enableAlpha = enableAlpha;
}

void ColorSelector::setOnChanged(OnChanged onChanged)
{
    m_onChanged = std::move(onChanged);
}

void ColorSelector::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(m_color));
    painter.drawRoundedRect(rect(), 4, 4);
}

void ColorSelector::mouseReleaseEvent(QMouseEvent *event)
{
    // The colour dialog comes with its own change.
    QWidget::mouseReleaseEvent(event);
}

} // namespace tavrel
