#pragma once

#include <avahi-common/watch.h>

namespace tavrel {

// Avahi's poll interface served by the Qt event loop of the thread that makes it: socket
// notifiers for the watches and timers for the time-outs, so Avahi needs no thread of its own.
// Outlives every Avahi client made with it.
class AvahiQtPoll final
{
public:
    AvahiQtPoll();
    AvahiQtPoll(const AvahiQtPoll &) = delete;
    AvahiQtPoll &operator=(const AvahiQtPoll &) = delete;

    const AvahiPoll *poll() const { return &m_poll; }

private:
    AvahiPoll m_poll;
};

} // namespace tavrel
