/*
 * Paints one slide's entry and tells clicks from handle drags. The setters store a value and
 * request a repaint of the area it shows in, if it changed; paintEvent() then draws from the
 * stored state and asks the miniature callback for the picture. The rectangle methods serve
 * painting, partial updates and hit tests alike, so these stay in agreement. A left press sets
 * either m_dragging or m_pressed, and the release ends that same gesture, as a drop or as a tap.
 */
#include "app/screens/editor/slide_list/slide_thumbnail.h"

#include "app/controls/guarded_call.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <limits>

namespace tavrel {

namespace {

QColor disabledColor()
{
    QColor color = theme::colors().onSurface;
    color.setAlphaF(0.38f);
    return color;
}

// The icons are painted on every frame of every visible thumbnail: made once.
const QPixmap &handleIcon()
{
    // Built at the first call and not at program start, because a QPixmap needs the GUI
    // application to exist.
    static const QPixmap icon =
        iconPixmap(icons::dragIndicator, theme::colors().primary, SlideThumbnail::kHandleIconSize);
    return icon;
}

const QPixmap &timerIcon()
{
    static const QPixmap icon =
        iconPixmap(icons::timer, disabledColor(), SlideThumbnail::kTimerIconSize);
    return icon;
}

int nameLineHeight()
{
    return QFontMetrics(theme::font(theme::TextStyle::bodyMedium)).height();
}

} // namespace

QString holdTimeLabel(double seconds)
{
    // Infinity and NaN cannot be converted to an integer, so they show as zero.
    if (!std::isfinite(seconds))
        return QStringLiteral("0");
    // Adding a half and rounding down sends halves upwards: 2.5 becomes 3, 2.4 becomes 2 and -0.5
    // becomes 0.
    const double rounded = std::floor(seconds + 0.5);
    // As a double the limit is 2 to the 63rd, just past the largest qint64. From there on the cast
    // below would be undefined, so the double is printed directly.
    if (std::abs(rounded) >= double(std::numeric_limits<qint64>::max()))
        return QString::number(rounded, 'f', 0);
    return QString::number(qint64(rounded));
}

SlideThumbnail::SlideThumbnail(QWidget *parent) : QWidget(parent)
{
    // Promises Qt that paintEvent() covers every pixel, so Qt does not clear the area first. The
    // full background fill there keeps the promise.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFixedHeight(fixedHeight());
}

// The fixed parts sum to 119 pixels and one line of the name's font is added; a line of 20 gives
// 139. The sum must follow the stacking in frameRect() and nameRect().
int SlideThumbnail::fixedHeight()
{
    return kMargin + kHeaderHeight + kFrameHeight + kNameGap + nameLineHeight() + kMargin;
}

void SlideThumbnail::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    update(nameRect());
}

void SlideThumbnail::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void SlideThumbnail::setIndex(std::int64_t index)
{
    if (m_index == index)
        return;
    m_index = index;
    // The whole widget, as the index shows in the header and, when the name is empty, under the
    // frame too.
    update();
}

void SlideThumbnail::setHoldTime(double seconds)
{
    if (m_holdTime == seconds)
        return;
    m_holdTime = seconds;
    update(QRect(0, kMargin, width(), kHeaderHeight));
}

void SlideThumbnail::setMiniature(std::function<QImage(qreal)> miniature)
{
    m_miniature = std::move(miniature);
    refreshMiniature();
}

void SlideThumbnail::refreshMiniature()
{
    update(frameRect());
}

QString SlideThumbnail::nameText() const
{
    return m_name.isEmpty() ? QStringLiteral("Slide ") + numberText() : m_name;
}

QString SlideThumbnail::numberText() const
{
    return QString::number(m_index + 1);
}

QString SlideThumbnail::holdTimeText() const
{
    return holdTimeLabel(m_holdTime);
}

QRect SlideThumbnail::frameRect() const
{
    // Centred across: in a width of 160 the frame starts at x 30, y 28. A width under 100 gives a
    // negative x, and both sides are cut alike.
    return QRect((width() - kFrameWidth) / 2, kMargin + kHeaderHeight, kFrameWidth, kFrameHeight);
}

QRect SlideThumbnail::handleRect() const
{
    return QRect(kMargin, kMargin, kHandleIconSize, kHeaderHeight);
}

QRect SlideThumbnail::nameRect() const
{
    // QRect::bottom() is the last row inside, hence the 1: the frame ends at row 102 and the name
    // starts at 111.
    return QRect(kMargin, frameRect().bottom() + 1 + kNameGap, width() - 2 * kMargin,
                 nameLineHeight());
}

void SlideThumbnail::paintEvent(QPaintEvent *)
{
    const theme::ColorRoles &colors = theme::colors();
    QPainter painter(this);
    painter.fillRect(rect(), colors.background);
    if (m_pressed) {
        QColor ink = colors.onSurface;
        ink.setAlphaF(0.12f);
        painter.fillRect(rect(), ink);
    }

    const QRect header(kMargin, kMargin, width() - 2 * kMargin, kHeaderHeight);
    painter.setFont(theme::font(theme::TextStyle::bodySmall));
    painter.setPen(colors.onSurface);
    if (m_hovering) {
        painter.drawPixmap(handleRect().topLeft(), handleIcon());
    } else {
        painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, numberText());
    }
    // QRect::right() is the last column inside. In a width of 160 the header ends at 151, the icon
    // starts at 136, and the hold time gets the 124 pixels from 8 up to the gap.
    const QRect timer(header.right() + 1 - kTimerIconSize,
                      header.top() + (kHeaderHeight - kTimerIconSize) / 2, kTimerIconSize,
                      kTimerIconSize);
    painter.drawPixmap(timer.topLeft(), timerIcon());
    const QRect holdTime(header.left(), header.top(), timer.left() - kTimerGap - header.left(),
                         kHeaderHeight);
    painter.drawText(holdTime, Qt::AlignRight | Qt::AlignVCenter, holdTimeText());

    const QRect frame = frameRect();
    if (m_miniature) {
        const QImage miniature = m_miniature(devicePixelRatioF());
        if (!miniature.isNull()) {
            // The size in logical pixels, not image pixels. Rounding up can make it slightly
            // larger than the frame, so it is centred with fractions: at a ratio of 1.25, 94 rows
            // are 75.2 high and start 0.1 above.
            const QSizeF shown = miniature.deviceIndependentSize();
            const QPointF at(frame.left() + (frame.width() - shown.width()) / 2.0,
                             frame.top() + (frame.height() - shown.height()) / 2.0);
            painter.drawImage(at, miniature);
        }
    }
    painter.setPen(QPen(m_selected ? colors.secondaryText : colors.onSurface, 1.0));
    painter.setBrush(Qt::NoBrush);
    // A one pixel pen draws a rectangle one pixel wider and higher than given; the adjustment
    // keeps the line within the 100 by 75 frame. Drawn after the miniature, which would cover it.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));

    const QRect name = nameRect();
    painter.setFont(theme::font(theme::TextStyle::bodyMedium));
    painter.setPen(m_selected ? colors.secondaryText : colors.onSurface);
    const QString text = painter.fontMetrics().elidedText(nameText(), Qt::ElideRight, name.width());
    painter.drawText(name, Qt::AlignHCenter | Qt::AlignVCenter, text);
}

void SlideThumbnail::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    update(QRect(0, kMargin, width(), kHeaderHeight));
}

void SlideThumbnail::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void SlideThumbnail::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void SlideThumbnail::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // The press itself shows that the pointer is here.
    setHovering(true);
    if (handleRect().contains(event->position().toPoint())) {
        // m_pressed stays false here, so releasing the handle is never taken for a tap.
        m_dragging = true;
        if (onDragStarted)
            controls::callGuarded("slide drag", onDragStarted);
        return;
    }
    m_pressed = true;
    update();
}

void SlideThumbnail::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    // Mouse tracking also sends moves with no button down; only a drag from the handle passes them
    // on. Qt keeps sending them here until the release, so the point may lie outside the widget,
    // even at negative coordinates.
    if (m_dragging && onDragMoved) {
        const QPoint at = event->position().toPoint();
        controls::callGuarded("slide drag", [&] { onDragMoved(at); });
    }
}

void SlideThumbnail::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    if (m_dragging) {
        m_dragging = false;
        if (onDragDropped)
            controls::callGuarded("slide drop", [&] { onDragDropped(at); });
        return;
    }
    if (!m_pressed)
        return;
    m_pressed = false;
    update();
    // A callback may replace the list's thumbnails: copy it first.
    const auto tap = onTap;
    // Releasing outside the thumbnail cancels the click: the pressed tint is gone, but nothing is
    // selected.
    if (tap && rect().contains(at))
        controls::callGuarded("slide selected", tap);
}

} // namespace tavrel
