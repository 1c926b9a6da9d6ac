/*
 * Stacks an optional title over a body widget and paints a rounded surface behind both. The outer
 * layout and paintEvent share kCardMargin, so the contents stay on the painted area; the child
 * lives in the body's own layout, apart from the title.
 */
#include "app/controls/property_group_card.h"

#include "app/controls/child_slot.h"

#include "app/controls/property_group_title.h"
#include "core/theme/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tavrel {

namespace {

// The space a card keeps around itself, so neighbouring cards do not touch.
constexpr int kCardMargin = 4;
// With the card margin this puts the child 4 + 8 = 12 from the widget's edge, 8 from the painted
// one.
constexpr int kChildSpace = 8;
constexpr qreal kCardCornerRadius = 4;

} // namespace

PropertyGroupCard::PropertyGroupCard(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kCardMargin, kCardMargin, kCardMargin, kCardMargin);
    column->setSpacing(0);

    m_title = new PropertyGroupTitle(this);
    m_title->setObjectName(QStringLiteral("propertyGroupCard.title"));
    // Only the top needs space here: the body's own top margin separates the title from the child.
    m_title->setContentsMargins(0, kChildSpace, 0, 0);
    m_title->hide();
    column->addWidget(m_title);

    m_body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(kChildSpace, kChildSpace, kChildSpace, kChildSpace);
    bodyLayout->setSpacing(0);
    column->addWidget(m_body);
}

void PropertyGroupCard::setTitle(const QString &title)
{
    m_title->setTitle(title);
    m_title->setVisible(!title.isEmpty());
}

void PropertyGroupCard::setHighlightTitle(bool highlight)
{
    m_title->setHighlighted(highlight);
}

void PropertyGroupCard::setChild(QWidget *child)
{
    replaceChild(static_cast<QBoxLayout *>(m_body->layout()), m_child, child);
}

void PropertyGroupCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::colors().surface);
    // A widget 200 wide paints a card 192 wide, from 4 to 196; the rest stays unpainted.
    painter.drawRoundedRect(
        QRectF(rect()).adjusted(kCardMargin, kCardMargin, -kCardMargin, -kCardMargin),
        kCardCornerRadius, kCardCornerRadius);
}

} // namespace tavrel
