/*
 * Draws a three-quarter arc and turns it by a timer that the show and hide events start and stop.
 */
#include "app/controls/spinner.h"

#include "core/theme/theme.h"

#include <QPainter>

namespace tavrel {

Spinner::Spinner(int size, int lineWidth, QWidget *parent) : QWidget(parent), m_lineWidth(lineWidth)
{
    setFixedSize(size, size);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // A step of 6 each 16 ms makes a full turn in 60 ticks, about a second.
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void Spinner::showEvent(QShowEvent *)
{
    m_timer.start();
}

void Spinner::hideEvent(QHideEvent *)
{
    m_timer.stop();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::colors().primary, m_lineWidth, Qt::SolidLine, Qt::RoundCap));
    // QPainter counts sixteenths of a degree, counter-clockwise; the minus sign turns the arc
    // clockwise.
    painter.drawArc(rect().adjusted(2, 2, -2, -2), -m_angle * 16, 270 * 16);
}

} // namespace tavrel
