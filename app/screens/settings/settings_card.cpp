#include "app/screens/settings/settings_card.h"

#include "core/theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavrel {

SettingsCard::SettingsCard(const QString &title, QWidget *content, QWidget *parent)
    : QFrame(parent), m_title(new QLabel(title, this))
{
    setObjectName(QStringLiteral("settingsCard"));
    setFrameShape(QFrame::StyledPanel);
    m_title->setObjectName(QStringLiteral("settingsCard.title"));
    m_title->setTextFormat(Qt::PlainText);
    theme::setTextStyle(m_title, theme::TextStyle::titleMedium);

    auto *divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("settingsCard.divider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    column->addWidget(m_title, 0, Qt::AlignLeft);
    column->addWidget(divider);
    column->addSpacing(16);
    content->setParent(this);
    column->addWidget(content);
}

} // namespace tavrel
