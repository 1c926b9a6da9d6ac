#pragma once

#include "app/lumeno/lumeno_device_stream.h"
#include "app/lumeno/lumeno_probe.h"

#include <QFuture>
#include <QObject>

#include <cstddef>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace tavrel {

class BrowseHandle;
class Clock;
class ServiceBrowser;
struct BrowsedService;

// Each probe holds a socket for its whole window: a network announcing thousands of services at
// once must not take every file descriptor of the program, which saves and logs with them.
inline constexpr std::size_t kMaxRunningLumenoProbes = 256;

// Where the discovery's probes go and how many run at once; tests listen elsewhere, with fewer.
struct LumenoProbeOptions
{
    quint16 port = kLumenoProbePort;
    std::size_t maxRunning = kMaxRunningLumenoProbes;
};

// Finds the Lumeno devices on the local network: every HTTP service DNS-SD finds is reported at
// once as partly known, probed on its first IPv4 address, and reported again as fully known
// when the device answered. A lost service is reported as disconnected. One sequence of reports
// per search; the browse runs while its listener listens. When the system's DNS-SD service is
// not running the sequence ends at once (endedUnavailable()). At most kMaxRunningLumenoProbes
// probes run at once; the services found beyond them wait, in the order found, for a probe to end.
class LumenoDiscovery final
{
public:
    LumenoDiscovery(ServiceBrowser &browser, Clock &clock, LumenoProbeOptions probes = {});
    ~LumenoDiscovery();
    LumenoDiscovery(const LumenoDiscovery &) = delete;
    LumenoDiscovery &operator=(const LumenoDiscovery &) = delete;

    // The process's instance, browsing through Avahi on the real clock.
    static void initialize();
    // std::logic_error "Ensure LumenoDiscovery.initialize() has been called before accessing
    // instance property" before initialize().
    static LumenoDiscovery &instance();
    static bool isInitialized();

    // Ends the earlier sequence (and its browse) and opens a new one; the browse starts when
    // someone listens.
    std::shared_ptr<LumenoDeviceStream> startDiscovery();
    // Ends the current sequence, if any; complete when returned.
    QFuture<void> stopDiscovery();

    // The address texts of this machine's interfaces, both families, without loopback and
    // link-local addresses.
    static std::vector<std::string> queryNetworkInterfaces();

private:
    void onListen();
    void onCancel();
    void onEvent(int event, const BrowsedService &service);
    void addDevice(const std::shared_ptr<LumenoDeviceStream> &stream, LumenoDeviceModel device);
    void startWaitingProbes();

    struct WaitingProbe
    {
        std::string address;
        std::string hostName;
        std::weak_ptr<LumenoDeviceStream> stream;
    };

    ServiceBrowser &m_browser;
    Clock &m_clock;
    LumenoProbeOptions m_probeOptions;
    std::shared_ptr<LumenoDeviceStream> m_stream;
    std::unique_ptr<BrowseHandle> m_browse;
    std::list<std::unique_ptr<LumenoProbe>> m_probes;
    std::deque<WaitingProbe> m_waitingProbes;
    // Finished probes are dropped from here, a turn of the event loop after they reported.
    QObject m_cleanup;
};

inline constexpr const char *kLumenoDiscoveryNotInitialized =
    "Ensure LumenoDiscovery.initialize() has been called before accessing instance property";

} // namespace tavrel
