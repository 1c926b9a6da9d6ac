/*
 * A text-styled push button whose click passes one fixed address to a launcher supplied later.
 * Whether a launcher is held also decides whether the button is enabled.
 */
#include "app/controls/lumeno_link_button.h"

#include "app/controls/guarded_call.h"
#include "core/theme/theme.h"

namespace tavrel {

LumenoLinkButton::LumenoLinkButton(QWidget *parent)
    : QPushButton(QStringLiteral("Find out more"), parent)
{
    setAutoDefault(false);
    setEnabled(false);
    theme::setButtonVariant(this, theme::ButtonVariant::text);
    connect(this, &QPushButton::clicked, this, [this] {
        // The click runs a copy, so a launcher that replaces m_onOpenUrl during the call does not
        // destroy itself.
        if (auto open = m_onOpenUrl)
            controls::callGuarded("Opening the Lumeno page failed",
                                  [&] { open(QUrl(QString::fromLatin1(kLumenoInfoUrl))); });
    });
}

void LumenoLinkButton::setOnOpenUrl(std::function<void(const QUrl &)> onOpenUrl)
{
    m_onOpenUrl = std::move(onOpenUrl);
    setEnabled(bool(m_onOpenUrl));
}

} // namespace tavrel
