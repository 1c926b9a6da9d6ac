// The devices screen while a search finds 200 devices at once. A browser reports them as Avahi
// does, one per turn of the event loop; each device answers its probe from an address of its own
// in 127.0.1.0/24 (a thread of the benchmark). The real discovery, store and devices screen, on
// the real clock, offscreen. Counters: longest_block_ms, the longest time the event loop was held
// up from the first report until every row shows its fully known device (both waves: found, then
// probed) or the search's 30 s ran out; idle_longest_block_ms, the same beat with nothing to do;
// full_rows, the rows that showed a fully known device by then.

#include "app/containers/lumenos_screen_container.h"
#include "app/effects/app_store.h"
#include "app/effects/lumeno_actions/lumeno_device_actions.h"
#include "app/lumeno/lumeno_discovery.h"
#include "app/lumeno/lumeno_probe.h"
#include "app/lumeno/service_browser.h"
#include "app/store/app_state.h"
#include "app/store/store.h"
#include "core/async/qt_clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "bench/support/loop_beat.h"
#include "support/wait_until.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tavrel;
using tavrel::testing::waitUntil;

// Device start-up, searches and downloads are slow; a benchmark waits for them far longer than a
// test.
constexpr std::chrono::seconds kLongWait{60};

constexpr int kDevices = 200;

std::string addressOf(int device)
{
    return "127.0.1." + std::to_string(device + 1);
}

// Every device's probe answer, from its own address, on a thread of its own.
class ProbeResponders final
{
public:
    ProbeResponders()
    {
        for (int i = 0; i < kDevices; ++i) {
            const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_port = htons(kLumenoProbePort);
            inet_pton(AF_INET, addressOf(i).c_str(), &local.sin_addr);
            if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
                if (fd >= 0)
                    close(fd);
                continue;
            }
            m_sockets.push_back(fd);
            m_replies.push_back(record(i));
        }
        m_thread = std::thread([this] { serve(); });
    }
    ~ProbeResponders()
    {
        m_stopping = true;
        m_thread.join();
        for (const int fd : m_sockets)
            close(fd);
    }
    bool complete() const { return int(m_sockets.size()) == kDevices; }

private:
    static std::string record(int device)
    {
        return std::string("{\"validationKey\":\"") + std::string(kLumenoValidationKey) +
               "\",\"ipAddress\":\"\",\"port\":80,\"connectivityState\":\"full\","
               "\"deviceName\":\"Stage " +
               std::to_string(device) +
               "\",\"showName\":\"Into the Woods\",\"softwareVersion\":"
               "\"2.1.0\",\"deviceId\":\"device-" +
               std::to_string(device) + "\",\"hostName\":\"\"}";
    }
    void serve()
    {
        std::vector<pollfd> watched;
        for (const int fd : m_sockets)
            watched.push_back({fd, POLLIN, 0});
        while (!m_stopping) {
            if (poll(watched.data(), watched.size(), 50) <= 0)
                continue;
            for (std::size_t i = 0; i < watched.size(); ++i) {
                if (!(watched[i].revents & POLLIN))
                    continue;
                char buffer[64];
                sockaddr_in peer{};
                socklen_t length = sizeof peer;
                while (recvfrom(watched[i].fd, buffer, sizeof buffer, 0,
                                reinterpret_cast<sockaddr *>(&peer), &length) >= 0)
                    sendto(watched[i].fd, m_replies[i].data(), m_replies[i].size(), 0,
                           reinterpret_cast<sockaddr *>(&peer), length);
            }
        }
    }

    std::vector<int> m_sockets;
    std::vector<std::string> m_replies;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};

// Reports the 200 services one per turn of the event loop once a browse starts.
class BurstBrowser final : public ServiceBrowser
{
public:
    std::unique_ptr<BrowseHandle> browse(const std::string &, OnEvent onEvent) override
    {
        auto handle = std::make_unique<Burst>(std::move(onEvent));
        return handle;
    }

private:
    class Burst final : public BrowseHandle
    {
    public:
        explicit Burst(OnEvent onEvent) : m_onEvent(std::move(onEvent))
        {
            m_timer.setInterval(0);
            QObject::connect(&m_timer, &QTimer::timeout, [this] {
                if (m_next >= kDevices) {
                    m_timer.stop();
                    return;
                }
                const int device = m_next++;
                m_onEvent(BrowseEvent::found,
                          BrowsedService{"Stage " + std::to_string(device),
                                         "stage-" + std::to_string(device) + ".local",
                                         80,
                                         {addressOf(device)}});
            });
            m_timer.start();
        }

    private:
        OnEvent m_onEvent;
        QTimer m_timer;
        int m_next = 0;
    };
};

bool allFull(const Store &store)
{
    const auto &devices = store.state()->connectedLumenosState->lumenos;
    if (int(devices.size()) != kDevices)
        return false;
    for (std::size_t i = 0; i < devices.size(); ++i)
        if (devices.valueAt(i).connectivityState != LumenoConnectivityState::full)
            return false;
    return true;
}

// The rows whose device the screen shows as fully known.
int fullRowsShown(const QTableWidget &table)
{
    int full = 0;
    for (int row = 0; row < table.rowCount(); ++row) {
        const QWidget *icon = table.cellWidget(row, 0);
        full += icon && icon->property("connection").toString() == QLatin1String("full");
    }
    return full;
}

void ManyDevicesFound(benchmark::State &state)
{
    ProbeResponders responders;
    if (!responders.complete()) {
        state.SkipWithError("the devices' probe addresses could not be bound");
        return;
    }
    QtClock clock;
    BurstBrowser browser;
    LumenoDiscovery discovery(browser, clock);
    AppStoreServices services;
    services.clock = &clock;
    services.lumenoDiscovery = &discovery;
    AppStore app = makeAppStore(std::move(services));
    auto screen = std::make_unique<LumenosScreenContainer>(*app.store);
    screen->resize(1200, 800);
    screen->show();
    auto *table = screen->findChild<QTableWidget *>(QStringLiteral("lumenos.table"));

    tavrel::bench::LoopBeat beat;
    beat.start();
    waitUntil([] { return false; }, std::chrono::seconds(2));
    beat.stop();
    const qint64 idleLongest = beat.longestMs();

    qint64 longestBlock = 0;
    int fullRows = kDevices;
    for (auto _ : state) {
        beat.start();
        app.store->dispatch(startLumenoDiscovery());
        waitUntil([&] { return app.store->state()->connectedLumenosState->isSearching; },
                  kLongWait);
        // Every row shows its fully known device, or the search ran out (30 s) before.
        waitUntil(
            [&] {
                return !app.store->state()->connectedLumenosState->isSearching ||
                       (allFull(*app.store) && table->rowCount() == kDevices &&
                        table->item(kDevices - 1, 2) &&
                        table->item(kDevices - 1, 2)->text() == QLatin1String("Into the Woods"));
            },
            kLongWait);
        beat.stop();
        longestBlock = std::max(longestBlock, beat.longestMs());
        fullRows = std::min(fullRows, fullRowsShown(*table));
        state.PauseTiming();
        app.store->dispatch(stopLumenoDiscovery());
        waitUntil([&] { return !app.store->state()->connectedLumenosState->isSearching; },
                  kLongWait);
        state.ResumeTiming();
    }
    state.counters["longest_block_ms"] = double(longestBlock);
    state.counters["idle_longest_block_ms"] = double(idleLongest);
    // Fewer than 200: the search ended before the screen had shown every probed device.
    state.counters["full_rows"] = fullRows;
    screen.reset();
    app.store.reset();
}
BENCHMARK(ManyDevicesFound)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
