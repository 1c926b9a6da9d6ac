/*
 * Lists the reference guides as text buttons in one column. A click passes the row's asset path to
 * the openGuide callback and then finishes the card with true, so the dialog neither loads nor
 * shows a guide itself. Adding a guide takes one more Row in the constructor's list.
 */
#include "app/presentation/help_dialog.h"

#include "app/controls/guarded_call.h"
#include "app/controls/themed_widgets.h"
#include "assets/guide_assets.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tavrel {

HelpDialog::HelpDialog(std::function<void(const std::string &assetPath)> openGuide, OnClose onClose,
                       QWidget *parent)
    : SetupDialogCard(std::move(onClose), parent), m_openGuide(std::move(openGuide))
{
    setObjectName(QStringLiteral("dialog.help"));
    auto *list = new QVBoxLayout(this);
    list->setContentsMargins(8, 16, 8, 16);
    list->setSpacing(0);
    struct Row
    {
        const char *name;
        const char *label;
        const char *asset;
    };
    for (const Row &row :
         {Row{"orvantGuide", "Orvant Reference Guide", kOrvantReferenceGuideAsset},
          Row{"lumenoGuide", "Lumeno Reference Guide", kLumenoReferenceGuideAsset}}) {
        QPushButton *button = controls::themedButton(
            QString::fromUtf8(row.label), QStringLiteral("dialog.help.") + QLatin1String(row.name),
            theme::ButtonVariant::text, this);
        button->setIcon(iconOf(icons::openInNew, theme::colors().onSurface));
        // The icon at the row's end.
        button->setLayoutDirection(Qt::RightToLeft);
        button->setFixedWidth(kListWidth);
        button->setMinimumHeight(48);
        // The handler outlives row, which ends with the loop, so it captures its own copy of the
        // path.
        const std::string asset = row.asset;
        connect(button, &QPushButton::clicked, this, [this, asset] {
            // A click that arrives after the card has closed neither opens a guide again nor
            // finishes a second time.
            if (isClosed())
                return;
            controls::callGuarded("Opening a reference guide failed", [&] {
                if (m_openGuide)
                    m_openGuide(asset);
            });
            // Stands outside the check of m_openGuide, so the card closes with true even when no
            // callback was given.
            finish(true);
        });
        list->addWidget(button);
    }
}

} // namespace tavrel
