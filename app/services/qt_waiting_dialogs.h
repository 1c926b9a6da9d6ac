#pragma once

#include "app/services/waiting_dialogs.h"
#include "core/async/clock.h"

#include <QPointer>

#include <chrono>

namespace tavrel {

class DialogHost;

// The waiting dialogs as cards of the window's dialog host.
class QtWaitingDialogs final : public WaitingDialogs
{
public:
    QtWaitingDialogs(Clock &clock, std::chrono::milliseconds progressMinimum);

    // nullptr: no window mounted.
    void setHost(DialogHost *host);

    std::unique_ptr<OpenDialog>
    openGeneralWaitingDialog(std::string message, std::optional<std::string> subMessage) override;
    QFuture<void> showStreamProgressDialog(QFuture<void> feed,
                                           std::string firstSubMessage) override;

private:
    Clock &m_clock;
    std::chrono::milliseconds m_progressMinimum;
    QPointer<DialogHost> m_host;
};

} // namespace tavrel
