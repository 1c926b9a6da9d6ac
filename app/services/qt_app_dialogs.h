#pragma once

#include "app/services/app_dialogs.h"
#include "core/async/clock.h"

#include <QPointer>

#include <chrono>

namespace tavrel {

class DialogHost;
class Storage;

// The alerts and the font loading dialog as cards of the window's dialog host.
class QtAppDialogs final : public AppDialogs
{
public:
    // storage: where the active show's font files are read from.
    QtAppDialogs(Clock &clock, Storage *storage, std::chrono::milliseconds loadingFontsMinimum);

    // nullptr: no window mounted.
    void setHost(DialogHost *host);

    QFuture<std::optional<int>> showAlert(AlertContent alert) override;
    QFuture<std::optional<LoadingFontsDialogResult>>
    showLoadingFontsDialog(std::vector<FontModel> fonts) override;

private:
    Clock &m_clock;
    Storage *m_storage;
    std::chrono::milliseconds m_loadingFontsMinimum;
    QPointer<DialogHost> m_host;
};

} // namespace tavrel
