/*
 * Stacks the parts of a heading from top to bottom in the constructor and leaves them fixed from
 * then on.
 */
#include "app/screens/ShowSetup/show_setup_sub_header.h"

#include "app/controls/themed_widgets.h"
#include "core/theme/theme.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace tavrel {

ShowSetupSubHeader::ShowSetupSubHeader(QString title, QString details, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_title = controls::themedLabel(title, QStringLiteral("setup.subHeader.title"),
                                    theme::TextStyle::bodyLarge, this);
    layout->addWidget(m_title);
    layout->addSpacing(8);

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    layout->addWidget(rule);

    // With empty details neither the label nor the space below it is added, so the heading ends at
    // the rule.
    if (!details.isEmpty()) {
        m_details = controls::themedLabel(details, QStringLiteral("setup.subHeader.details"),
                                          theme::TextStyle::bodySmall, this);
        // Long details break into several lines instead of asking for the width of the whole text.
        m_details->setWordWrap(true);
        m_details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(m_details);
        layout->addSpacing(32);
    }
}

QString ShowSetupSubHeader::title() const
{
    // Read back from the label, which holds the one copy of the title.
    return m_title->text();
}

} // namespace tavrel
