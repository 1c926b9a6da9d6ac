#include "app/screens/ShowSetup/show_setup_sub_header.h"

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

    m_title = new QLabel(std::move(title), this);
    m_title->setObjectName(QStringLiteral("setup.subHeader.title"));
    m_title->setTextFormat(Qt::PlainText);
    theme::setTextStyle(m_title, theme::TextStyle::bodyLarge);
    layout->addWidget(m_title);
    layout->addSpacing(8);

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    layout->addWidget(rule);

    if (!details.isEmpty()) {
        m_details = new QLabel(std::move(details), this);
        m_details->setObjectName(QStringLiteral("setup.subHeader.details"));
        m_details->setTextFormat(Qt::PlainText);
        m_details->setWordWrap(true);
        m_details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        theme::setTextStyle(m_details, theme::TextStyle::bodySmall);
        layout->addWidget(m_details);
        layout->addSpacing(32);
    }
}

QString ShowSetupSubHeader::title() const
{
    return m_title->text();
}

} // namespace tavrel
