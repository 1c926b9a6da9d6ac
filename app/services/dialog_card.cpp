/*
 * Paints the dialog's rounded background by hand and passes its text colours down through the
 * palette, so labels and buttons placed in the card pick them up without styling of their own.
 */
#include "app/services/dialog_card.h"

#include "app/services/service_look.h"

#include <QPainter>

namespace tavrel {

DialogCard::DialogCard(QWidget *parent) : QFrame(parent)
{
    setProperty("dialogCard", true);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, service_look::onDialogSurface());
    colours.setColor(QPalette::ButtonText, service_look::onDialogSurface());
    setPalette(colours);
}

void DialogCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With a pen set, drawRoundedRect would also stroke an outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(service_look::dialogSurface());
    painter.drawRoundedRect(QRectF(rect()), service_look::kDialogCornerRadius,
                            service_look::kDialogCornerRadius);
}

} // namespace tavrel
