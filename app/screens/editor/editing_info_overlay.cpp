/*
 * Shows a bar over a content widget and slides it according to the editing mode. setOverlayState
 * sets the texts, then animates the bar from where it is to barTop(), which alone defines the
 * resting place for a mode. A resize puts the bar there directly unless a slide is running. The
 * single button is connected once, and pressed() picks the callback by the mode at the time of the
 * click.
 */
#include "app/screens/editor/editing_info_overlay.h"

#include "app/controls/guarded_call.h"
#include "core/theme/theme.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>

namespace tavrel {

namespace {

struct BarText
{
    const char *title;
    const char *hint;
    const char *button;
};

// The switch has no default, so compilers that check enum switches can report a state added later.
// The state none yields three empty strings.
BarText textOf(EditingInfoOverlayStates state)
{
    switch (state) {
    case EditingInfoOverlayStates::editingContainer:
        return {"Edit Items",
                "Click items to select and modify properties, Click and drag to reorder.",
                "Finish"};
    case EditingInfoOverlayStates::containerizing:
        return {"Add Items", "Select items to add them to the container", "Finish"};
    case EditingInfoOverlayStates::choosing:
        return {"Choose Container", "Select a Container for the items to move into", "Cancel"};
    case EditingInfoOverlayStates::editingGroup:
        return {"Edit Group", "", "Finish"};
    case EditingInfoOverlayStates::none:
        break;
    }
    return {"", "", ""};
}

} // namespace

EditingInfoOverlay::EditingInfoOverlay(QWidget *parent)
    : QWidget(parent), m_bar(new QWidget(this)), m_title(new QLabel(m_bar)),
      m_hint(new QLabel(m_bar)), m_button(new QPushButton(m_bar)),
      m_slide(new QPropertyAnimation(m_bar, "pos", this))
{
    setObjectName(QStringLiteral("editor.infoOverlay"));
    m_bar->setObjectName(QStringLiteral("editor.infoBar"));
    // A plain child widget doesn't paint its palette's Window colour unless this is on.
    m_bar->setAutoFillBackground(true);
    QPalette palette = m_bar->palette();
    // Blue 700: white reads on it at 4.6:1 (3.1:1 on blue 500).
    palette.setColor(QPalette::Window, QColor(0x19, 0x76, 0xd2));
    palette.setColor(QPalette::WindowText, theme::colors().onSecondary);
    m_bar->setPalette(palette);

    m_title->setObjectName(QStringLiteral("editor.infoBar.title"));
    m_hint->setObjectName(QStringLiteral("editor.infoBar.hint"));
    m_button->setObjectName(QStringLiteral("editor.infoBar.button"));
    theme::setTextStyle(m_title, theme::TextStyle::titleMedium);
    theme::setTextStyle(m_hint, theme::TextStyle::bodySmall);
    m_button->setAutoDefault(false);
    // A click on the button leaves the keyboard focus where it was.
    m_button->setFocusPolicy(Qt::NoFocus);
    theme::setButtonVariant(m_button, theme::ButtonVariant::raised);

    auto *texts = new QHBoxLayout;
    texts->setSpacing(20);
    texts->addWidget(m_title, 0, Qt::AlignBaseline);
    texts->addWidget(m_hint, 0, Qt::AlignBaseline);
    texts->addStretch(1);
    auto *row = new QHBoxLayout(m_bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->addLayout(texts, 1);
    row->addWidget(m_button, 0, Qt::AlignVCenter);

    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::InOutCubic);
    // The bar starts just above the top edge, at y = -40, where the parent clips it. This has to
    // be set here, because setOverlayState returns early for the initial state none.
    m_bar->setGeometry(0, -kBarHeight, width(), kBarHeight);
    m_button->hide();
    connect(m_button, &QPushButton::clicked, this, [this] { pressed(); });
}

void EditingInfoOverlay::setContent(QWidget *content)
{
    // Without this check, setting the same content again would schedule the widget for deletion
    // and then keep using it.
    if (m_content == content)
        return;
    // Deletion waits for the event loop, so a handler of the old content that led here can still
    // finish. The QPointer is null if the content was already destroyed elsewhere.
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    // setParent hides a widget, so it needs an explicit show. A null content leaves the bar alone
    // in the overlay.
    if (content) {
        content->setParent(this);
        content->setGeometry(rect());
        content->show();
    }
    // A newly parented child is stacked on top and would cover the bar.
    m_bar->raise();
}

void EditingInfoOverlay::setCallbacks(Callbacks callbacks)
{
    m_callbacks = std::move(callbacks);
}

int EditingInfoOverlay::barTop() const
{
    return m_state == EditingInfoOverlayStates::none ? -kBarHeight : 0;
}

void EditingInfoOverlay::setOverlayState(EditingInfoOverlayStates state)
{
    if (state == m_state)
        return;
    m_state = state;
    const BarText text = textOf(state);
    m_title->setText(QString::fromUtf8(text.title));
    m_hint->setText(QString::fromUtf8(text.hint));
    // On a change to none the texts empty and the button hides at once, so the bar slides out
    // blank.
    m_button->setText(QString::fromUtf8(text.button));
    m_button->setVisible(state != EditingInfoOverlayStates::none);
    const QPoint target(0, barTop());
    // A change between two visible modes, such as containerizing to choosing, keeps the target at
    // 0 and needs no slide once the bar rests there.
    if (m_bar->pos() == target && m_slide->state() != QAbstractAnimation::Running)
        return;
    // Starting from the current position avoids a jump: a bar turned back at y = -20 runs from -20
    // to -40.
    m_slide->stop();
    m_slide->setStartValue(m_bar->pos());
    m_slide->setEndValue(target);
    m_slide->start();
}

void EditingInfoOverlay::pressed()
{
    // The handler is a copy, so it may replace the callbacks while it runs without destroying
    // itself.
    std::function<void()> handler;
    switch (m_state) {
    case EditingInfoOverlayStates::editingContainer:
        handler = m_callbacks.onFinishEditingContainer;
        break;
    case EditingInfoOverlayStates::containerizing:
        handler = m_callbacks.onFinishContainerizing;
        break;
    case EditingInfoOverlayStates::choosing:
        handler = m_callbacks.onCancelChoosing;
        break;
    case EditingInfoOverlayStates::editingGroup:
        handler = m_callbacks.onFinishEditingGroup;
        break;
    case EditingInfoOverlayStates::none:
        break;
    }
    if (handler)
        controls::callGuarded("EditingInfoOverlay", handler);
}

void EditingInfoOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(rect());
    m_bar->resize(width(), kBarHeight);
    // A running slide sets the position itself, and its end point doesn't depend on the width.
    if (m_slide->state() != QAbstractAnimation::Running)
        m_bar->move(0, barTop());
}

} // namespace tavrel
