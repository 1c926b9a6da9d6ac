#pragma once

#include "app/services/shell_dialogs.h"

#include <QPointer>
#include <QUrl>

#include <functional>

namespace tavrel {

class DialogHost;

// The shell's documents as full-window cards of the window's dialog host.
class QtShellDialogs final : public ShellDialogs
{
public:
    // nullptr: no window mounted.
    void setHost(DialogHost *host);
    // Where the change log's links go (the store's openExternalUrl); empty: they do nothing.
    void setOnOpenUrl(std::function<void(const QUrl &)> onOpenUrl);

    QFuture<std::optional<bool>> showOnboardingDialog() override;
    QFuture<void> showChangelogViewer() override;

private:
    QPointer<DialogHost> m_host;
    std::function<void(const QUrl &)> m_onOpenUrl;
};

} // namespace tavrel
