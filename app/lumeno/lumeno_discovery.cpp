/*
 * Turns DNS-SD events into device reports on the current stream and probes the services that have
 * an address. Listening to the stream starts the browse, and closing it ends the browse and drops
 * its probes. A found service is reported as partial and queued for a probe, whose reply gives a
 * second, full report. Each finished probe queues a clean-up that removes it and starts waiting
 * ones. Work that comes late is checked against m_stream, so it cannot reach a newer search.
 */
#include "app/lumeno/lumeno_discovery.h"

#include "app/lumeno/avahi_dnssd_browser.h"
#include "app/lumeno/lumeno_probe.h"
#include "app/lumeno/service_browser.h"
#include "core/async/qt_clock.h"

#include <QNetworkInterface>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tavrel {

namespace {

// The discovery holds references to the browser and the clock, so it is declared last and
// destroyed first.
struct ProcessDiscovery
{
    AvahiDnsSdBrowser browser;
    QtClock clock;
    LumenoDiscovery discovery{browser, clock};
};

std::unique_ptr<ProcessDiscovery> &processDiscovery()
{
    static std::unique_ptr<ProcessDiscovery> instance;
    return instance;
}

LumenoDeviceModel recordOf(const BrowsedService &service, LumenoConnectivityState state)
{
    LumenoDeviceModel device;
    device.deviceName = service.name;
    device.hostName = service.hostName;
    device.port = service.port;
    device.ipAddress = service.addresses.empty() ? std::string() : service.addresses.front();
    device.connectivityState = state;
    return device;
}

} // namespace

LumenoDiscovery::LumenoDiscovery(ServiceBrowser &browser, Clock &clock, LumenoProbeOptions probes)
    : m_browser(browser), m_clock(clock), m_probeOptions(probes)
{}

LumenoDiscovery::~LumenoDiscovery()
{
    // Probes and browse call back into this object, so they end while its other members still
    // exist.
    m_probes.clear();
    m_browse.reset();
}

void LumenoDiscovery::initialize()
{
    // A second call keeps the instance, and with it any search under way.
    if (!processDiscovery())
        processDiscovery() = std::make_unique<ProcessDiscovery>();
}

LumenoDiscovery &LumenoDiscovery::instance()
{
    if (!processDiscovery())
        throw std::logic_error(kLumenoDiscoveryNotInitialized);
    return processDiscovery()->discovery;
}

bool LumenoDiscovery::isInitialized()
{
    return bool(processDiscovery());
}

std::shared_ptr<LumenoDeviceStream> LumenoDiscovery::startDiscovery()
{
    // Closed before the new stream exists: onCancel() clears the browse and probes, members that
    // the next search uses too.
    if (m_stream)
        m_stream->close();
    m_stream = std::make_shared<LumenoDeviceStream>([this] { onListen(); }, [this] { onCancel(); });
    return m_stream;
}

QFuture<void> LumenoDiscovery::stopDiscovery()
{
    if (m_stream)
        m_stream->close();
    return QtFuture::makeReadyFuture();
}

void LumenoDiscovery::onListen()
{
    // The handler may be told unavailable before browse() returns and m_browse is set. onEvent()
    // puts the close off to a later turn, when onCancel() can reset the handle.
    m_browse =
        m_browser.browse("_http._tcp", [this](BrowseEvent event, const BrowsedService &service) {
            onEvent(static_cast<int>(event), service);
        });
}

void LumenoDiscovery::onCancel()
{
    m_browse.reset();
    // Late probe results belong to the closed sequence.
    m_probes.clear();
    m_waitingProbes.clear();
}

void LumenoDiscovery::onEvent(int event, const BrowsedService &service)
{
    // The copy keeps the stream alive for the whole call.
    const std::shared_ptr<LumenoDeviceStream> stream = m_stream;
    if (!stream || stream->isClosed())
        return;
    if (static_cast<BrowseEvent>(event) == BrowseEvent::unavailable) {
        // Not from inside the browser's own callback, which the close destroys.
        QMetaObject::invokeMethod(
            &m_cleanup,
            [this, weak = std::weak_ptr<LumenoDeviceStream>(stream)] {
                // A new search may have started since this was queued; its stream must not be
                // closed for the old one's failure.
                if (auto s = weak.lock(); s && s == m_stream)
                    s->closeUnavailable();
            },
            Qt::QueuedConnection);
        return;
    }
    if (static_cast<BrowseEvent>(event) == BrowseEvent::lost) {
        addDevice(stream, recordOf(service, LumenoConnectivityState::disconnected));
        return;
    }
    addDevice(stream, recordOf(service, LumenoConnectivityState::partial));
    if (service.addresses.empty())
        return;
    // Goes through the queue even when there is room, so probes start in the order the services
    // were found.
    m_waitingProbes.push_back({service.addresses.front(), service.hostName, stream});
    startWaitingProbes();
}

void LumenoDiscovery::startWaitingProbes()
{
    const auto running = [this] {
        return std::size_t(std::count_if(m_probes.begin(), m_probes.end(),
                                         [](const auto &p) { return !p->isDone(); }));
    };
    const std::size_t limit = m_probeOptions.maxRunning;
    // With a limit of 256 and 250 probes running there is room for 6. The min() keeps the unsigned
    // subtraction from wrapping. Finished probes still in the list do not count.
    std::size_t room = limit - std::min(limit, running());
    while (room > 0 && !m_waitingProbes.empty()) {
        WaitingProbe waiting = std::move(m_waitingProbes.front());
        m_waitingProbes.pop_front();
        // An entry of an ended search is dropped without using up room.
        if (const auto s = waiting.stream.lock(); !s || s != m_stream || s->isClosed())
            continue;
        auto probe = std::make_unique<LumenoProbe>(
            m_clock, waiting.address,
            [this, weak = waiting.stream,
             hostName = waiting.hostName](std::optional<LumenoDeviceModel> reply) {
                // Without a reply the device stays as reported, partial, but the clean-up below is
                // still needed to free the place.
                if (reply) {
                    if (auto s = weak.lock())
                        addDevice(s, reply->copyWith(LumenoConnectivityState::full, hostName));
                }
                // The probe is done; it goes on the next turn (it is still on the stack here),
                // and a waiting one takes its place.
                QMetaObject::invokeMethod(
                    &m_cleanup,
                    [this] {
                        // m_cleanup is the context of this call, so the call is dropped if the
                        // discovery is destroyed first.
                        std::erase_if(m_probes, [](const auto &p) { return p->isDone(); });
                        startWaitingProbes();
                    },
                    Qt::QueuedConnection);
            },
            m_probeOptions.port);
        // A probe can be done as soon as it is made; it is then not kept and takes no room.
        if (!probe->isDone()) {
            m_probes.push_back(std::move(probe));
            --room;
        }
    }
}

void LumenoDiscovery::addDevice(const std::shared_ptr<LumenoDeviceStream> &stream,
                                LumenoDeviceModel device)
{
    // Drops reports for a stream that has been replaced or closed.
    if (stream == m_stream && !stream->isClosed())
        stream->add(std::move(device));
}

std::vector<std::string> LumenoDiscovery::queryNetworkInterfaces()
{
    std::vector<std::string> addresses;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            // Loopback and link-local addresses are skipped; the others keep Qt's order, and
            // repeats are not removed.
            if (address.isLoopback() || address.isLinkLocal())
                continue;
            addresses.push_back(address.toString().toStdString());
        }
    }
    return addresses;
}

} // namespace tavrel
