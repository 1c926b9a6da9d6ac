/*
 * Draws a small clickable colour square and turns a left click into a colour dialog. The click
 * handler hands the held colour and the alpha flag to the dialog, whose answer arrives later
 * through a future. That answer goes only to the callback: m_color changes through setColor alone,
 * so the listener has to call setColor for the square to show the new choice.
 */
#include "app/controls/color/color_selector.h"

#include "app/controls/color/color_select_dialog.h"
#include "app/controls/guarded_call.h"
#include "app/services/dialog_host.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace tavrel {

namespace {

constexpr int kSize = 24;
constexpr int kBorderWidth = 2;
constexpr qreal kCornerRadius = 4;
constexpr int kIconSize = 20;

} // namespace

ColorSelector::ColorSelector(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("colorSelector"));
    setFixedSize(kSize, kSize);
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

DialogHost *ColorSelector::dialogHost() const
{
    return window()->findChild<DialogHost *>(QString(), Qt::FindDirectChildrenOnly);
}

void ColorSelector::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen straddles its path, so moving the path in by half the width (1) keeps the whole border
    // inside the widget. The path's radius drops to 4 - 1 = 3, which gives the outer edge its
    // radius of 4.
    const qreal inset = kBorderWidth / 2.0;
    painter.setPen(QPen(theme::colors().divider, kBorderWidth));
    painter.setBrush(QColor::fromRgba(m_color));
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                            kCornerRadius - inset, kCornerRadius - inset);
    const QPixmap icon = iconPixmap(icons::colorLens, theme::colors().onSurface, kIconSize);
    const int offset = (kSize - kIconSize) / 2;
    painter.drawPixmap(offset, offset, icon);
}

void ColorSelector::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Qt sends the release to the pressed widget even after the pointer has left it, so letting go
    // outside abandons the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // A disabled widget gets no mouse events; the check keeps that true for direct calls.
    if (!isEnabled())
        return;
    QFuture<std::optional<Argb>> closed =
        showColorSelectDialog(dialogHost(), m_color, m_enableAlpha);
    // Only a colour is an answer; the context drops the answer when the swatch is gone.
    closed.then(this, [this](QFuture<std::optional<Argb>> done) {
        // result() rethrows the exception of a failed future, so it is read inside the guard.
        controls::callGuarded("the colour swatch's change callback", [&] {
            const std::optional<Argb> chosen = done.result();
            // Copied: the change may lead to a new callback being set on this swatch.
            const OnChanged onChanged = m_onChanged;
            if (chosen && onChanged)
                onChanged(*chosen);
        });
    });
}

} // namespace tavrel
