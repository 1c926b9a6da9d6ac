/*
 * Stacks a title and a divider above a content widget that the caller supplies.
 */
#include "app/screens/settings/settings_card.h"

#include "app/controls/themed_widgets.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavrel {

SettingsCard::SettingsCard(const QString &title, QWidget *content, QWidget *parent)
    : QFrame(parent), m_title(controls::themedLabel(title, QStringLiteral("settingsCard.title"),
                                                    theme::TextStyle::titleMedium, this))
{
    setObjectName(QStringLiteral("settingsCard"));
    setFrameShape(QFrame::StyledPanel);

    auto *divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("settingsCard.divider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    // With no automatic spacing, the 16 added below is the whole gap between divider and content.
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    column->addWidget(m_title, 0, Qt::AlignLeft);
    column->addWidget(divider);
    column->addSpacing(16);
    // The card becomes the content's parent and so deletes it. The content may come without a
    // parent but must not be null.
    content->setParent(this);
    column->addWidget(content);
}

} // namespace tavrel
