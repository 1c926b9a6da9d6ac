/*
 * Draws a rounded outline around child widgets, choosing its colour afresh at each paint. The box
 * stores only the error flag; focus is read from the application, so focus events and setError
 * merely request a repaint.
 */
#include "app/controls/outlined_field_box.h"

#include "core/theme/theme.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace tavrel {

namespace {

constexpr qreal kCornerRadius = 4;

} // namespace

OutlinedFieldBox::OutlinedFieldBox(QWidget *parent) : QWidget(parent) {}

void OutlinedFieldBox::watchFocusOf(QWidget *input)
{
    input->installEventFilter(this);
}

void OutlinedFieldBox::setError(bool error)
{
    if (error == m_error)
        return;
    m_error = error;
    update();
}

bool OutlinedFieldBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return QWidget::eventFilter(watched, event);
}

void OutlinedFieldBox::paintEvent(QPaintEvent *)
{
    const QWidget *focus = QApplication::focusWidget();
    QColor color = theme::colors().outline;
    // The error colour wins even while the input has the focus.
    if (m_error)
        color = theme::colors().error;
    else if (focus && isAncestorOf(focus))
        color = theme::colors().primaryControl;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel inwards keeps the whole pen inside: a box 100 wide gets its side lines centred
    // on 0.5 and 99.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius,
                            kCornerRadius);
}

} // namespace tavrel
