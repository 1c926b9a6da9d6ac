/*
 * Builds a header button above a body widget and shows or hides the body on each click. The title,
 * the optional trailing view and the arrow sit inside the header and ignore the mouse, so a press
 * anywhere on the row reaches the button. toggle is the one place where the expanded flag changes,
 * and it keeps the body, the arrow and the listener in step with it.
 */
#include "app/controls/expanding_panel.h"

#include "app/controls/child_slot.h"

#include "app/controls/guarded_call.h"
#include "core/theme/icons.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tavrel {

namespace {

constexpr int kSpaceBelowChild = 8;
constexpr int kIndicatorSize = 20;

// The clickable header row; its labels paint themselves. A click takes no focus, so opening a
// section never ends an edit in a field; Tab reaches it, and Space opens or closes it.
class PanelHeader final : public QAbstractButton
{
public:
    explicit PanelHeader(QWidget *parent) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Replaces the button's own look entirely: a faint tint under the pointer, then the focus ring
    // on top.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (underMouse()) {
            QColor hover = theme::colors().onSurface;
            hover.setAlphaF(0.04f);
            painter.fillRect(rect(), hover);
        }
        theme::paintFocusRing(painter, this);
    }
};

} // namespace

ExpandingPanel::ExpandingPanel(QWidget *parent) : QWidget(parent)
{
    // With a fixed vertical policy the panel keeps to its layout's height hint, so it grows and
    // shrinks with the body instead of taking spare space.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new PanelHeader(this);
    m_header->setObjectName(QStringLiteral("expandingPanel.header"));
    // Makes Qt repaint the header when the pointer enters or leaves, which the hover tint depends
    // on.
    m_header->setAttribute(Qt::WA_Hover);
    // setTrailing casts the header's layout back to QHBoxLayout, so this type must stay in line
    // with it.
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_title = new QLabel(m_header);
    m_title->setObjectName(QStringLiteral("expandingPanel.title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_title, 1);
    m_indicator = new QLabel(m_header);
    m_indicator->setFixedSize(kIndicatorSize, kIndicatorSize);
    m_indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_indicator);
    column->addWidget(m_header);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("expandingPanel.body"));
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, kSpaceBelowChild);
    bodyLayout->setSpacing(0);
    // Matches the initial m_expanded of false; the first toggle shows the body.
    m_body->hide();
    column->addWidget(m_body);

    setTitleStyle(std::nullopt);
    updateIndicator();
    QObject::connect(m_header, &QAbstractButton::clicked, this, [this] { toggle(); });
}

void ExpandingPanel::setTitle(const QString &title)
{
    m_title->setText(title);
}

void ExpandingPanel::setTitleStyle(std::optional<theme::TextStyle> style)
{
    theme::setTextStyle(m_title, style.value_or(theme::TextStyle::bodySmall));
}

void ExpandingPanel::setOnExpansionChanged(std::function<void(bool)> onExpansionChanged)
{
    m_onExpansionChanged = std::move(onExpansionChanged);
}

void ExpandingPanel::setTrailing(QWidget *trailing)
{
    // Passing the current view again must stop here, or the code below would delete the very view
    // it is asked to keep.
    if (trailing == m_trailing)
        return;
    auto *row = static_cast<QHBoxLayout *>(m_header->layout());
    if (m_trailing) {
        row->removeWidget(m_trailing);
        m_trailing->hide();
        // Deferred deletion lets an event handler of the old view that is still running finish;
        // hiding it takes it off the screen at once.
        m_trailing->deleteLater();
    }
    m_trailing = trailing;
    if (m_trailing) {
        m_trailing->setParent(m_header);
        m_trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Before the indicator, which stays at the very end.
        row->insertWidget(row->indexOf(m_indicator), m_trailing);
        // setParent leaves a widget hidden, so it has to be shown explicitly.
        m_trailing->show();
    }
}

// The child lives in the body, so one set while the section is collapsed stays out of sight until
// it opens.
void ExpandingPanel::setChild(QWidget *child)
{
    replaceChild(static_cast<QBoxLayout *>(m_body->layout()), m_child, child);
}

void ExpandingPanel::toggle()
{
    m_expanded = !m_expanded;
    m_body->setVisible(m_expanded);
    updateIndicator();
    // The listener comes last, when isExpanded and the body already agree. If it throws, the error
    // is logged and the section keeps its new state.
    if (m_onExpansionChanged) {
        const bool expanded = m_expanded;
        controls::callGuarded("the expansion callback of a panel",
                              [&] { m_onExpansionChanged(expanded); });
    }
}

void ExpandingPanel::updateIndicator()
{
    m_indicator->setPixmap(iconPixmap(m_expanded ? icons::expandLess : icons::expandMore,
                                      theme::colors().onSurface, kIndicatorSize));
}

} // namespace tavrel
