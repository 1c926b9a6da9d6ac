#include "core/theme/theme_style.h"

#include "core/theme/contrast.h"
#include "core/theme/theme.h"

#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace tavrel::theme {

namespace {

constexpr qreal kBorderWidth = 2.0;
constexpr qreal kBoxRadius = 2.0;
constexpr qreal kDisabledOpacity = 0.38;

// The indicator's square, centred in the option's rectangle.
QRectF indicatorSquare(const QRect &rect)
{
    const qreal side = std::min(rect.width(), rect.height());
    QRectF square(0, 0, side, side);
    square.moveCenter(QRectF(rect).center());
    return square;
}

void drawCheckBox(const QStyleOption &option, QPainter &painter)
{
    const ColorRoles &c = colors();
    const QRectF box = indicatorSquare(option.rect);
    const QRectF inner =
        box.adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2, -kBorderWidth / 2);
    const bool ticked = option.state & QStyle::State_On;
    const bool partly = option.state & QStyle::State_NoChange;
    painter.setPen(QPen(ticked || partly ? c.primaryControl : c.outline, kBorderWidth));
    painter.setBrush(ticked || partly ? QBrush(c.primaryControl) : Qt::NoBrush);
    painter.drawRoundedRect(inner, kBoxRadius, kBoxRadius);
    if (!ticked && !partly)
        return;
    QPen mark(c.onPrimary, std::max<qreal>(1.5, box.width() / 8));
    mark.setCapStyle(Qt::RoundCap);
    mark.setJoinStyle(Qt::RoundJoin);
    painter.setPen(mark);
    painter.setBrush(Qt::NoBrush);
    const qreal w = box.width();
    const QPointF at = box.topLeft();
    if (partly) {
        painter.drawLine(at + QPointF(w * 0.28, w * 0.5), at + QPointF(w * 0.72, w * 0.5));
        return;
    }
    QPainterPath tick;
    tick.moveTo(at + QPointF(w * 0.25, w * 0.52));
    tick.lineTo(at + QPointF(w * 0.43, w * 0.70));
    tick.lineTo(at + QPointF(w * 0.76, w * 0.32));
    painter.drawPath(tick);
}

void drawRadio(const QStyleOption &option, QPainter &painter)
{
    const ColorRoles &c = colors();
    const QRectF box = indicatorSquare(option.rect);
    const bool chosen = option.state & QStyle::State_On;
    painter.setPen(QPen(chosen ? c.primaryControl : c.outline, kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(
        box.adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2, -kBorderWidth / 2));
    if (!chosen)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.primaryControl);
    const qreal dot = box.width() / 4;
    painter.drawEllipse(box.center(), dot, dot);
}

void drawFieldFrame(const QStyleOption &option, QPainter &painter)
{
    const ColorRoles &c = colors();
    const bool focused = option.state & QStyle::State_HasFocus;
    painter.setPen(QPen(focused ? c.primaryControl : c.outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5), kBoxRadius,
                            kBoxRadius);
}

// A dropdown's box: Fusion's, filled with the button colour, but with the theme's outline. The
// outline is laid opaque over the colour the dropdown stands on, so that it reads against that
// colour as a field's outline does, not against the darker fill.
void drawDropdownPanel(const QStyleOption &option, QPainter &painter)
{
    const ColorRoles &c = colors();
    const bool focused = option.state & QStyle::State_HasFocus;
    const bool open = option.state & (QStyle::State_Sunken | QStyle::State_On);
    QColor fill = option.palette.color(QPalette::Button);
    if (open)
        fill = fill.darker(110);
    else if (option.state & QStyle::State_MouseOver)
        fill = fill.lighter(110);
    const QColor outline = focused
                               ? c.primaryControl
                               : composedOver(c.outline, option.palette.color(QPalette::Window));
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5), kBoxRadius,
                            kBoxRadius);
}

// Two rings, light outside and black inside, so that one of them reads on any fill: the dark
// surfaces, the page grey, an orange button or a photo. Fusion's own ring is a shade of the
// highlight that barely shows on the dialogs. Drawn, as Fusion does, only once the keyboard has
// moved the focus.
void drawFocusRing(const QStyleOption &option, QPainter &painter)
{
    if (!(option.state & QStyle::State_KeyboardFocusChange))
        return;
    const QRectF outer = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colors().onSurface, 1));
    painter.drawRoundedRect(outer, kBoxRadius + 1, kBoxRadius + 1);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRoundedRect(outer.adjusted(1, 1, -1, -1), kBoxRadius, kBoxRadius);
}

} // namespace

ThemeStyle::ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                               QPainter *painter, const QWidget *widget) const
{
    const bool dropdownPanel =
        element == PE_PanelButtonCommand && qobject_cast<const QComboBox *>(widget);
    if (!option || !painter ||
        (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton &&
         element != PE_FrameLineEdit && element != PE_FrameFocusRect && !dropdownPanel)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!(option->state & State_Enabled))
        painter->setOpacity(kDisabledOpacity);
    if (element == PE_IndicatorCheckBox)
        drawCheckBox(*option, *painter);
    else if (element == PE_IndicatorRadioButton)
        drawRadio(*option, *painter);
    else if (dropdownPanel)
        drawDropdownPanel(*option, *painter);
    else if (element == PE_FrameFocusRect)
        drawFocusRing(*option, *painter);
    else
        drawFieldFrame(*option, *painter);
    painter->restore();
}

} // namespace tavrel::theme
