/*
 * Paints one antialiased filled circle, live in a fixed-size widget or into a pixmap, through one
 * shared helper so that both look alike.
 */
#include "core/controls/color_tag.h"

#include <QGuiApplication>
#include <QPainter>

namespace tavrel {

namespace {

void paintDot(QPainter &painter, const QColor &color, int size)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, size, size));
}

} // namespace

ColorTag::ColorTag(QColor color, int size, QWidget *parent)
    : QWidget(parent), m_color(color), m_size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ColorTag::setColor(QColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

QPixmap ColorTag::pixmap(const QColor &color, int size)
{
    // The pixmap holds physical pixels but is painted in logical ones: size 12 at ratio 2 gives 24
    // by 24 pixels. Setting the ratio before painting scales the dot to fill them.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap picture(QSize(size, size) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paintDot(painter, color, size);
    return picture;
}

void ColorTag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintDot(painter, m_color, m_size);
}

} // namespace tavrel
