/*
 * Draws a list row with an optional leading widget, a title, an optional subtitle and action
 * widgets that appear while the pointer is over it. The setters compare with the current state
 * where they can and then refresh just what depends on it: height, title colour or background.
 * Mouse and keyboard input both end in tap(), which runs the callback. Leading and action widgets
 * belong to the row once set, and it disposes of them when they are replaced.
 */
#include "app/screens/ShowSetup/hover_action_list_tile.h"

#include "app/controls/guarded_call.h"
#include "core/theme/theme.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tavrel {

namespace {

constexpr int kOneLineHeight = 40;
constexpr int kTwoLineHeight = 56;
constexpr int kMinLeadingWidth = 16;
constexpr int kTitleGap = 16;

// A one-line label that cuts its text with an ellipsis instead of growing the row.
class ElidedLabel final : public QLabel
{
public:
    explicit ElidedLabel(QWidget *parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        // Ignored lets the layout make the label narrower than its text, which is what gives
        // paintEvent() something to cut.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        // Cut anew on each paint to the current width, while text() keeps the full string for
        // title() and comparisons.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(area, int(alignment()) | Qt::TextSingleLine, shown);
    }
};

QColor withAlpha(QColor color, float alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

HoverActionListTile::HoverActionListTile(QWidget *parent) : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(16, 0, 8, 0);
    m_layout->setSpacing(0);

    m_leadingSlot = new QWidget(this);
    // The slot is hidden until there is a leading widget, so without one the title starts right at
    // the row's left margin.
    m_leadingSlot->setMinimumWidth(kMinLeadingWidth);
    m_leadingLayout = new QHBoxLayout(m_leadingSlot);
    m_leadingLayout->setContentsMargins(0, 0, kTitleGap, 0);
    m_leadingLayout->setSpacing(0);
    m_leadingSlot->hide();
    m_layout->addWidget(m_leadingSlot);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    // This stretch and the one at the end centre the text vertically, with one line or two.
    texts->addStretch(1);
    m_title = new ElidedLabel(this);
    m_title->setObjectName(QStringLiteral("tile.title"));
    theme::setTextStyle(m_title, theme::TextStyle::bodyMedium);
    texts->addWidget(m_title);
    m_subtitleLabel = new ElidedLabel(this);
    m_subtitleLabel->setObjectName(QStringLiteral("tile.subtitle"));
    theme::setTextStyle(m_subtitleLabel, theme::TextStyle::bodySmall, theme::TextColor::hint);
    m_subtitleLabel->hide();
    texts->addWidget(m_subtitleLabel);
    texts->addStretch(1);
    m_layout->addLayout(texts, 1);

    m_actionsBox = new QWidget(this);
    m_actionsBox->setObjectName(QStringLiteral("tile.actions"));
    m_actionsLayout = new QHBoxLayout(m_actionsBox);
    m_actionsLayout->setContentsMargins(0, 0, 0, 0);
    m_actionsLayout->setSpacing(0);
    m_actionsBox->hide();
    m_layout->addWidget(m_actionsBox);

    setFixedHeight(kOneLineHeight);
}

// Takes over the widget and deletes the one before it; null empties the slot. The height is
// recalculated because a tall leading widget can raise the row.
void HoverActionListTile::setLeading(QWidget *leading)
{
    if (leading == m_leading)
        return;
    if (m_leading) {
        m_leading->hide();
        m_leadingLayout->removeWidget(m_leading);
        // Not at once: the old view may be the sender of the event that led here.
        m_leading->deleteLater();
    }
    m_leading = leading;
    if (m_leading)
        m_leadingLayout->addWidget(m_leading, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_leadingSlot->setVisible(m_leading != nullptr);
    updateHeight();
}

void HoverActionListTile::setTitle(const QString &title)
{
    if (title != m_title->text())
        m_title->setText(title);
}

QString HoverActionListTile::title() const
{
    return m_title->text();
}

// No subtitle and an empty one are different: an engaged empty string still shows the label and
// gives the row its two-line height. Changing one text to another leaves the height alone.
void HoverActionListTile::setSubtitle(const std::optional<QString> &subtitle)
{
    if (subtitle == m_subtitle)
        return;
    const bool hadSubtitle = m_subtitle.has_value();
    m_subtitle = subtitle;
    m_subtitleLabel->setText(m_subtitle.value_or(QString()));
    if (hadSubtitle != m_subtitle.has_value()) {
        m_subtitleLabel->setVisible(m_subtitle.has_value());
        updateHeight();
    }
}

void HoverActionListTile::setTitleUsesPrimaryStyle(bool primary)
{
    if (primary == m_titleUsesPrimary)
        return;
    m_titleUsesPrimary = primary;
    updateTitleColor();
}

void HoverActionListTile::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    updateTitleColor();
    update();
}

void HoverActionListTile::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    // Tab reaches a row that does something, and Space or Return taps it; a click leaves the
    // focus where it was, on the frame's shortcuts.
    setFocusPolicy(m_onTap ? Qt::TabFocus : Qt::NoFocus);
}

// Widgets in both lists are kept and moved, the rest are deleted. Going from A, B to B, C deletes
// A, puts B at index 0 and adds C at index 1.
void HoverActionListTile::setActions(QList<QWidget *> actions)
{
    if (actions == m_actions)
        return;
    for (QWidget *old : std::as_const(m_actions)) {
        if (!actions.contains(old)) {
            old->hide();
            m_actionsLayout->removeWidget(old);
            // Deferred, as an action's own click may be what leads to the new list.
            old->deleteLater();
        }
    }
    m_actions = std::move(actions);
    for (int i = 0; i < m_actions.size(); ++i) {
        QWidget *action = m_actions[i];
        // Taken out before it is inserted again, so a kept widget has one place in the layout and
        // ends up at index i.
        m_actionsLayout->removeWidget(action);
        m_actionsLayout->insertWidget(i, action, 0, Qt::AlignVCenter);
        // Inside the hidden box this only marks the action as shown; it appears when hovering
        // shows the box.
        action->show();
    }
}

void HoverActionListTile::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void HoverActionListTile::leaveEvent(QEvent *event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void HoverActionListTile::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button while the left one is held clears the flag, so that press no longer
    // ends in a tap.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void HoverActionListTile::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap needs press and release of the left button, with the release inside the row; dragging
    // out before letting go cancels it.
    const bool tapped = m_pressed && event->button() == Qt::LeftButton &&
                        rect().contains(event->position().toPoint());
    // Reset before tap(), whose callback may change this row.
    m_pressed = false;
    event->accept();
    if (tapped)
        tap();
}

void HoverActionListTile::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // The keypad modifier is let through because the Enter key of the numeric keypad carries it.
    // Other combinations, such as Shift+Space, go to the base class.
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    tap();
}

void HoverActionListTile::tap()
{
    // A copy: the tap may apply a view model that replaces the callback.
    const std::function<void()> onTap = m_onTap;
    if (onTap)
        controls::callGuarded("setup list row", onTap);
}

// Selection wins over hovering, so a selected row looks the same under the pointer. The focus ring
// comes last, on top of the fill.
void HoverActionListTile::paintEvent(QPaintEvent *)
{
    const theme::ColorRoles &c = theme::colors();
    QPainter painter(this);
    if (m_selected)
        painter.fillRect(rect(), withAlpha(c.primary, 0.16f));
    else if (m_hovering)
        painter.fillRect(rect(), withAlpha(c.onSurface, 0.04f));
    theme::paintFocusRing(painter, this);
}

void HoverActionListTile::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    // The box takes no room while hidden; when it appears, the title and subtitle get narrower and
    // are cut to fit.
    m_actionsBox->setVisible(m_hovering);
    update();
}

// Either reason is enough for the primary colour, so deselecting a row whose title uses it anyway
// changes nothing here.
void HoverActionListTile::updateTitleColor()
{
    theme::setTextColor(m_title, m_titleUsesPrimary || m_selected ? theme::TextColor::primary
                                                                  : theme::TextColor::normal);
}

// A leading widget 50 high asks for 58, which beats both 40 and 56; one 24 high asks for 32 and
// leaves the text height in force.
void HoverActionListTile::updateHeight()
{
    int height = m_subtitle ? kTwoLineHeight : kOneLineHeight;
    if (m_leading)
        height = std::max(height, m_leading->sizeHint().height() + 8);
    // The second test catches a row that happens to have the right height but isn't fixed to it
    // yet.
    if (height != this->height() || minimumHeight() != maximumHeight())
        setFixedHeight(height);
}

} // namespace tavrel
