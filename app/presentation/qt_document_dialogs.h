#pragma once

#include "app/services/document_dialogs.h"

#include <QPointer>
#include <QUrl>

#include <functional>

namespace tavrel {

class DialogHost;

// The help dialog, the Markdown documents and the licences page as cards of the window's dialog
// host.
class QtDocumentDialogs final : public DocumentDialogs
{
public:
    // nullptr: no window mounted.
    void setHost(DialogHost *host);
    // Where the licences' links go (the store's openExternalUrl); empty: they do nothing.
    void setOnOpenUrl(std::function<void(const QUrl &)> onOpenUrl);

    QFuture<void>
    showHelpDialog(std::function<void(const std::string &assetPath)> openGuide) override;
    QFuture<void> showMarkdownDialog(QString title,
                                     std::function<QFuture<QString>()> loader) override;
    QFuture<void> showLicensesPage() override;

private:
    QPointer<DialogHost> m_host;
    std::function<void(const QUrl &)> m_onOpenUrl;
};

} // namespace tavrel
