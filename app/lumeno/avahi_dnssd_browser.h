#pragma once

#include "app/lumeno/avahi_qt_poll.h"
#include "app/lumeno/service_browser.h"

namespace tavrel {

// DNS-SD through the Avahi daemon (over D-Bus), on the Qt event loop. Each browse has a client
// of its own; without a running daemon a browse logs why and reports unavailable at once.
class AvahiDnsSdBrowser final : public ServiceBrowser
{
public:
    std::unique_ptr<BrowseHandle> browse(const std::string &serviceType, OnEvent onEvent) override;

private:
    AvahiQtPoll m_poll;
};

} // namespace tavrel
