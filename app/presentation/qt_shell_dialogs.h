#pragma once

#include "app/services/shell_dialogs.h"

#include <QPointer>

namespace tavrel {

class DialogHost;
class UrlLauncher;

// The shell's documents as full-window cards of the window's dialog host.
class QtShellDialogs final : public ShellDialogs
{
public:
    explicit QtShellDialogs(UrlLauncher *launcher) : m_launcher(launcher) {}
    // nullptr: no window mounted.
    void setHost(DialogHost *host);

    QFuture<std::optional<bool>> showOnboardingDialog() override;
    QFuture<void> showChangelogViewer() override;

private:
    QPointer<DialogHost> m_host;
    UrlLauncher *m_launcher;
};

} // namespace tavrel
