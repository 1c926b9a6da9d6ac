/*
 * Maps Avahi's watches and time-outs onto Qt socket notifiers and timers. Avahi creates, changes
 * and frees them through the function table filled in the constructor, and the event loop calls
 * Avahi back when a socket is ready or a timer runs out. Freeing sets a flag that stops further
 * callbacks, while the object itself stays until the event loop deletes it.
 */
#include "app/lumeno/avahi_qt_poll.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/time.h>

#include <chrono>
#include <memory>

// The structs Avahi's interface names; each is a QObject so Avahi may free it from inside its
// own callback: it is then only disabled, and deleted by the event loop later.
struct AvahiWatch final : QObject
{
    int fd = -1;
    // Not zero only while the callback runs, which is when watchGetEvents() has something to tell.
    AvahiWatchEvent lastEvents = static_cast<AvahiWatchEvent>(0);
    AvahiWatchCallback callback = nullptr;
    void *userdata = nullptr;
    std::unique_ptr<QSocketNotifier> reading;
    std::unique_ptr<QSocketNotifier> writing;
    bool freed = false;

    void fire(AvahiWatchEvent event)
    {
        if (freed)
            return;
        lastEvents = event;
        callback(this, fd, event, userdata);
        if (!freed)
            lastEvents = static_cast<AvahiWatchEvent>(0);
    }

    void setEvents(AvahiWatchEvent events)
    {
        // Each notifier follows its own bit: in and out together enable both, 0 turns both off. A
        // freed watch stays off whatever is asked.
        reading->setEnabled(!freed && (events & AVAHI_WATCH_IN));
        writing->setEnabled(!freed && (events & AVAHI_WATCH_OUT));
    }
};

struct AvahiTimeout final : QObject
{
    QTimer timer;
    AvahiTimeoutCallback callback = nullptr;
    void *userdata = nullptr;
    bool freed = false;

    // tv is an absolute time of gettimeofday; null disarms.
    void arm(const struct timeval *tv)
    {
        timer.stop();
        if (!tv || freed)
            return;
        struct timeval now
        {
        };
        gettimeofday(&now, nullptr);
        // Both times become milliseconds: due at 100 s 500000 us and now 100 s 200000 us give
        // 100500 - 100200 = 300 ms. A time already past gives 0 and fires on the next turn of the
        // loop; the upper limit of 86400000 ms fits an int.
        const long long due = static_cast<long long>(tv->tv_sec) * 1000 + tv->tv_usec / 1000;
        const long long current = static_cast<long long>(now.tv_sec) * 1000 + now.tv_usec / 1000;
        timer.start(static_cast<int>(std::max(0LL, std::min(due - current, 24LL * 3600 * 1000))));
    }
};

namespace tavrel {

namespace {

AvahiWatch *watchNew(const AvahiPoll *, int fd, AvahiWatchEvent events, AvahiWatchCallback callback,
                     void *userdata)
{
    auto *watch = new AvahiWatch;
    watch->fd = fd;
    watch->callback = callback;
    watch->userdata = userdata;
    watch->reading = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    watch->writing = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    QObject::connect(watch->reading.get(), &QSocketNotifier::activated, watch,
                     [watch] { watch->fire(AVAHI_WATCH_IN); });
    QObject::connect(watch->writing.get(), &QSocketNotifier::activated, watch,
                     [watch] { watch->fire(AVAHI_WATCH_OUT); });
    // A new notifier starts enabled, so the ones not asked for are turned off here; a writable
    // socket would otherwise fire over and over.
    watch->setEvents(events);
    return watch;
}

void watchUpdate(AvahiWatch *watch, AvahiWatchEvent events)
{
    watch->setEvents(events);
}

AvahiWatchEvent watchGetEvents(AvahiWatch *watch)
{
    return watch->lastEvents;
}

void watchFree(AvahiWatch *watch)
{
    // Set first, because setEvents() reads it.
    watch->freed = true;
    watch->setEvents(static_cast<AvahiWatchEvent>(0));
    watch->deleteLater();
}

AvahiTimeout *timeoutNew(const AvahiPoll *, const struct timeval *tv, AvahiTimeoutCallback callback,
                         void *userdata)
{
    auto *timeout = new AvahiTimeout;
    timeout->callback = callback;
    timeout->userdata = userdata;
    // Avahi arms the time-out again through timeoutUpdate() when it wants another call.
    timeout->timer.setSingleShot(true);
    QObject::connect(&timeout->timer, &QTimer::timeout, timeout, [timeout] {
        if (!timeout->freed)
            timeout->callback(timeout, timeout->userdata);
    });
    timeout->arm(tv);
    return timeout;
}

void timeoutUpdate(AvahiTimeout *timeout, const struct timeval *tv)
{
    timeout->arm(tv);
}

void timeoutFree(AvahiTimeout *timeout)
{
    timeout->freed = true;
    timeout->timer.stop();
    timeout->deleteLater();
}

} // namespace

// m_poll has no initial values, so every function Avahi may call has to be set here.
AvahiQtPoll::AvahiQtPoll()
{
    m_poll.userdata = this;
    m_poll.watch_new = watchNew;
    m_poll.watch_update = watchUpdate;
    m_poll.watch_get_events = watchGetEvents;
    m_poll.watch_free = watchFree;
    m_poll.timeout_new = timeoutNew;
    m_poll.timeout_update = timeoutUpdate;
    m_poll.timeout_free = timeoutFree;
}

} // namespace tavrel
