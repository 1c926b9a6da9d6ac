// The probe reply reader, the discovery on a scripted service browser, and the devices screen on
// the real store: no network.

#include "app/containers/lumenos_screen_container.h"
#include "app/effects/app_store.h"
#include "app/effects/async/async_action.h"
#include "app/effects/lumeno_actions/lumeno_device_actions.h"
#include "app/lumeno/lumeno_discovery.h"
#include "app/lumeno/lumeno_probe.h"
#include "app/lumeno/service_browser.h"
#include "app/screens/lumenos/lumenos_screen.h"
#include "app/store/app_state.h"
#include "app/store/connected_lumenos/connected_lumenos_actions.h"
#include "app/store/connected_lumenos/displayed_device_text.h"
#include "app/store/file/file_actions.h"
#include "app/store/store.h"
#include "support/fake_clock.h"
#include "support/scripted_services.h"
#include "support/shown_tool_tip.h"
#include "support/wait_until.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace tavrel::testing {
namespace {

using namespace std::chrono_literals;

// The fields are appended straight after the key, so a non-empty argument has to start with a
// comma: reply(",\"port\":80") gives {"validationKey":"lumeno-tavrel-4","port":80}.
std::string reply(const std::string &fields)
{
    return "{\"validationKey\":\"lumeno-tavrel-4\"" + fields + "}";
}

TEST(ProbeReplyTest, ReadsOnlyAWholeValidRecordAndKeepsTheProbedAddress)
{
    const std::string valid = ",\"ipAddress\":\"10.9.9.9\",\"port\":80,\"connectivityState\":"
                              "\"full\",\"deviceName\":\"Stage\",\"showName\":\"Woods\"";
    struct Case
    {
        std::string text;
        bool read;
    };
    // The first case is the accepted baseline and several others change one thing about it: a byte
    // before or after the object, another last digit in the key, no key at all (substr(1) drops
    // the leading comma so the JSON stays well formed), or an array around it. The ports test both
    // sides of the upper limit, 65535 and 65536. The accepted partial record carries no names and
    // no address, so those fields are optional. The padded case is longer than kMaxProbeReplySize
    // by itself.
    const std::vector<Case> cases{
        {reply(valid), true},
        {reply(valid) + "\n", false},
        {" " + reply(valid), false},
        {"{\"validationKey\":\"lumeno-tavrel-0\"" + valid + "}", false},
        {"{" + valid.substr(1) + "}", false},
        {reply(",\"connectivityState\":\"disconnected\""), false},
        {reply(",\"deviceName\":\"Stage\""), false},
        {reply(",\"connectivityState\":\"partial\",\"port\":65535"), true},
        {reply(",\"connectivityState\":\"partial\",\"port\":65536"), false},
        {reply(",\"connectivityState\":\"partial\",\"port\":-1"), false},
        {reply(",\"connectivityState\":\"full\",\"showName\":7"), false},
        {"[" + reply(valid) + "]", false},
        {reply(valid + ",\"padding\":\"" + std::string(kMaxProbeReplySize, 'x') + "\""), false},
        {std::string("{\"validationKey\":\"lumeno-tavrel-4\",\"deviceName\":\"\xC3\x28\"}"), false},
    };
    for (const Case &c : cases) {
        // The trace is cut at 120 characters because the padded case would otherwise flood the
        // failure output.
        SCOPED_TRACE(c.text.substr(0, 120));
        const auto device =
            readProbeReply(QByteArray::fromStdString(c.text), std::string("127.0.0.2"));
        ASSERT_EQ(device.has_value(), c.read);
        if (device) {
            // The address comes from the second argument, even when the record carries an
            // ipAddress of its own.
            EXPECT_EQ(device->ipAddress, "127.0.0.2");
            EXPECT_EQ(device->validationKey, kLumenoValidationKey);
        }
    }
    // Dereferenced without a check: the same text is the first case above, and the fatal assertion
    // there would have left the test had it not been read.
    const auto full = readProbeReply(QByteArray::fromStdString(reply(valid)), "127.0.0.2");
    EXPECT_EQ(full->showName, "Woods");
    EXPECT_EQ(full->deviceName, "Stage");
    EXPECT_EQ(full->connectivityState, LumenoConnectivityState::full);
}

TEST(SuggestedShowfileNameTest, CleansTheDevicesShowName)
{
    EXPECT_EQ(suggestedShowfileName("Into the Woods"), "Into the Woods.tavrel");
    EXPECT_EQ(suggestedShowfileName(""), ".tavrel");
    // Each of the three slashes becomes one underscore while the dots stay, so the result is a
    // single path component.
    EXPECT_EQ(suggestedShowfileName("../../etc/passwd"), ".._.._etc_passwd.tavrel");
    EXPECT_EQ(suggestedShowfileName("a\\b\nc"), "a_b_c.tavrel");
    // A name of just two dots would be a directory reference, so it is replaced as a whole instead
    // of being kept like the dots above.
    EXPECT_EQ(suggestedShowfileName(".."), "_.tavrel");
    // The limit is 200 bytes before the extension: 300 letters and a two-byte character are cut to
    // 200 letters, and .tavrel is added after the cut. With 199 letters the two-byte character
    // would end at byte 201, so it is dropped whole.
    const std::string longName = suggestedShowfileName(std::string(300, 'a') + "\xC3\xA9");
    EXPECT_EQ(longName, std::string(200, 'a') + ".tavrel");
    // A cut never splits a UTF-8 sequence.
    EXPECT_EQ(suggestedShowfileName(std::string(199, 'a') + "\xC3\xA9"),
              std::string(199, 'a') + ".tavrel");
}

TEST(DisplayedDeviceTextTest, TakesOutBidirectionalControlsAndNothingElse)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Stage Left", "Stage Left"},
        {"Stage \u202Etfel", "Stage tfel"},
        {"\u202A\u202B\u202C\u202D\u202Ea", "a"},
        {"\u2066x\u2067y\u2068z\u2069", "xyz"},
        {"\u200E\u200F\u061Cb", "b"},
        // Neighbours of the controls and other scripts stay.
        {"\u2029\u202F\u2065\u206A\u200D\u061B", "\u2029\u202F\u2065\u206A\u200D\u061B"},
        {"\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627",
         "\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627"},
    };
    for (const auto &[sent, shown] : cases) {
        SCOPED_TRACE(sent);
        EXPECT_EQ(displayedDeviceText(sent), shown);
    }
    // File names lose the same controls. The .exe stays as part of the name and the real extension
    // still comes last.
    EXPECT_EQ(suggestedShowfileName("Woods\u202Elvat.exe"), "Woodslvat.exe.tavrel");
}

// A browser the test drives: it records the browses it was asked for and their ends.
class ScriptedBrowser final : public ServiceBrowser
{
public:
    // Stands for one running browse: its lifetime is the browse, so destroying it is what the
    // tests see as "stop".
    class Handle final : public BrowseHandle
    {
    public:
        // Holds a plain reference, so the browser has to outlive every handle it gave out.
        Handle(ScriptedBrowser &owner) : m_owner(owner) {}
        ~Handle() override
        {
            m_owner.events.push_back("stop");
            // The handler is dropped with the browse, so a test must not send events after a stop.
            // There is one handler slot for the whole browser: an old handle destroyed after a
            // newer browse began would clear the newer handler, which is why the order of "stop"
            // and "browse" matters.
            m_owner.onEvent = {};
        }

    private:
        ScriptedBrowser &m_owner;
    };

    // Reports nothing by itself. It logs the request and keeps the handler, and the test then
    // plays the network by calling onEvent.
    std::unique_ptr<BrowseHandle> browse(const std::string &serviceType, OnEvent handler) override
    {
        events.push_back("browse " + serviceType);
        onEvent = std::move(handler);
        return std::make_unique<Handle>(*this);
    }

    // Browses and stops share one log, so a test can check their order as well as their number.
    std::vector<std::string> events;
    OnEvent onEvent;
};

// Runs the work already queued in the event loop without waiting for more. The repeated passes
// give work that was posted during one pass a later pass to run in.
void runPosted()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The members are declared in order of dependence: the discovery refers to the clock and the
// browser, so both are built before it and destroyed after it.
class DiscoveryTest : public ::testing::Test
{
protected:
    // Collects the reports of the sequence as a listener would.
    Task<void> listen(std::shared_ptr<LumenoDeviceStream> stream)
    {
        while (true) {
            // Each turn waits for one report. An empty optional marks the end of the sequence,
            // whether it was stopped, replaced or found no service to browse with.
            LumenoDeviceStream::Next next = stream->next();
            std::optional<LumenoDeviceModel> report = co_await next;
            if (!report)
                break;
            reports.push_back(*report);
        }
        ended = true;
    }

    FakeClock clock;
    ScriptedBrowser browser;
    LumenoDiscovery discovery{browser, clock};
    TaskScope scope;
    std::vector<LumenoDeviceModel> reports;
    // Set only once the loop in listen has seen the end. A test that listens twice has to reset it
    // in between.
    bool ended = false;
};

TEST_F(DiscoveryTest, BrowsesOnlyWhenListenedToAndReportsFoundServicesAtOnce)
{
    auto stream = discovery.startDiscovery();
    // Creating the sequence browses nothing yet. The browse begins when the listener first waits
    // on it, inside start, which is why it is logged below without running the event loop.
    EXPECT_TRUE(browser.events.empty());
    listen(stream).start([](std::exception_ptr) {}, &scope);
    EXPECT_EQ(browser.events, std::vector<std::string>{"browse _http._tcp"});

    // A service without any address or port is still listed, with an empty address.
    browser.onEvent(BrowseEvent::found, {"Ghost", "ghost.local", 0, {}});
    browser.onEvent(BrowseEvent::found, {"Stage", "stage.local", 80, {"127.0.0.2", "127.0.0.3"}});
    runPosted();
    ASSERT_EQ(reports.size(), 2u);
    // Reports keep the order of the events. Both are partial, because finding a service says
    // nothing yet about whether it answers the probe.
    EXPECT_EQ(reports[0].ipAddress, "");
    EXPECT_EQ(reports[0].deviceName, "Ghost");
    EXPECT_EQ(reports[0].connectivityState, LumenoConnectivityState::partial);
    // Of the two addresses the service came with, the first one is reported.
    EXPECT_EQ(reports[1].ipAddress, "127.0.0.2");
    EXPECT_EQ(reports[1].hostName, "stage.local");
    EXPECT_EQ(reports[1].port, 80);

    // Nobody answers the probe: no further report for either service.
    clock.advance(6s);
    runPosted();
    EXPECT_EQ(reports.size(), 2u);

    // A lost service is reported once more under the address it was listed with, now as
    // disconnected, so the listener can match it to the earlier report.
    browser.onEvent(BrowseEvent::lost, {"Stage", "stage.local", 80, {"127.0.0.2"}});
    runPosted();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[2].ipAddress, "127.0.0.2");
    EXPECT_EQ(reports[2].connectivityState, LumenoConnectivityState::disconnected);
}

TEST_F(DiscoveryTest, ANewSearchEndsTheEarlierSequenceAndItsBrowseFirst)
{
    auto first = discovery.startDiscovery();
    listen(first).start([](std::exception_ptr) {}, &scope);
    // The event loop is deliberately not run after this event, so the report is still queued when
    // the next search closes the sequence.
    browser.onEvent(BrowseEvent::found, {"Stage", "stage.local", 80, {}});
    auto second = discovery.startDiscovery();
    runPosted();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(first->isClosed());
    // There is no second "browse" yet because nobody listens to the new sequence. The old browse
    // is already stopped by then, so two never overlap.
    EXPECT_EQ(browser.events, (std::vector<std::string>{"browse _http._tcp", "stop"}));
    // The report that was still queued for the closed sequence is dropped.
    EXPECT_TRUE(reports.empty());

    // The second listener sets the same flag, so it has to be cleared to prove that this sequence
    // ends too.
    ended = false;
    listen(second).start([](std::exception_ptr) {}, &scope);
    EXPECT_EQ(browser.events,
              (std::vector<std::string>{"browse _http._tcp", "stop", "browse _http._tcp"}));
    discovery.stopDiscovery();
    runPosted();
    EXPECT_TRUE(ended);
    EXPECT_EQ(browser.events.back(), "stop");
}

TEST_F(DiscoveryTest, AMissingDnsSdServiceEndsTheSequenceAtOnce)
{
    auto stream = discovery.startDiscovery();
    listen(stream).start([](std::exception_ptr) {}, &scope);
    // Reported from within the browse call itself, as Avahi does without its daemon.
    browser.onEvent(BrowseEvent::unavailable, {});
    runPosted();
    EXPECT_TRUE(ended);
    // The sequence remembers why it ended: listeners see the same empty report in either case, and
    // only this flag tells a missing service from an ordinary stop.
    EXPECT_TRUE(stream->endedUnavailable());
    EXPECT_EQ(browser.events, (std::vector<std::string>{"browse _http._tcp", "stop"}));

    // A search ended by the user is no missing service.
    ended = false;
    // The same discovery can search again after an unavailable end, and the new sequence starts
    // with a clean flag.
    auto next = discovery.startDiscovery();
    listen(next).start([](std::exception_ptr) {}, &scope);
    discovery.stopDiscovery();
    runPosted();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(next->endedUnavailable());
}

TEST_F(DiscoveryTest, AFloodOfServicesIsProbedAFewAtATimeAndEveryOneInItsTurn)
{
    // Every probe of this discovery comes here: the listener counts the probes sent.
    QUdpSocket listener;
    // Port 0 lets the system pick a free port, which is then handed to the discovery as the port
    // to probe.
    ASSERT_TRUE(listener.bind(QHostAddress::LocalHost, 0));
    int sent = 0;
    // Drains the socket and adds to the running total until it reaches the expected number. The
    // total is returned even if the wait ran out, so the caller's comparison catches too few
    // probes as well as too many.
    const auto sentReaches = [&](int expected) {
        waitUntil([&] {
            while (listener.hasPendingDatagrams()) {
                listener.receiveDatagram();
                ++sent;
            }
            return sent >= expected;
        });
        return sent;
    };
    // The 4 is the number of probes that may be open at the same time.
    LumenoDiscovery flooded(browser, clock, {listener.localPort(), 4});
    auto stream = flooded.startDiscovery();
    listen(stream).start([](std::exception_ptr) {}, &scope);
    // All ten share one address and differ only in name, so each named service has to be listed
    // and probed for itself.
    for (int i = 0; i < 10; ++i)
        browser.onEvent(BrowseEvent::found,
                        {"Stage " + std::to_string(i), "stage.local", 80, {"127.0.0.1"}});
    runPosted();
    EXPECT_EQ(reports.size(), 10u) << "every service is listed at once";

    // No one answers: each probe ends with its window and a waiting one takes its place.
    for (const int expected : {4, 8, 10}) {
        // The totals are cumulative. Four probes go out first, four more when their windows end,
        // and then the remaining two: 4, 8, 10.
        SCOPED_TRACE(expected);
        EXPECT_EQ(sentReaches(expected), expected);
        // Five seconds on the fake clock end the windows of the open probes, which frees their
        // places for the waiting ones.
        clock.advance(5s);
        runPosted();
    }
    EXPECT_FALSE(listener.hasPendingDatagrams()) << "each service is probed once";
    EXPECT_EQ(sent, 10);
    // This discovery is local and dies before the fixture's scope, so its listener is brought to
    // its end while both still exist.
    flooded.stopDiscovery();
    runPosted();
}

TEST(DiscoveryBurstTest, ABurstOfReportsReachesTheStoreInFewBoundedBatches)
{
    FakeClock clock;
    ScriptedBrowser browser;
    LumenoDiscovery discovery(browser, clock);
    // The store uses this discovery instead of the global instance, so the scripted browser feeds
    // the real reducers.
    AppStoreServices services;
    services.clock = &clock;
    services.lumenoDiscovery = &discovery;
    AppStore app = makeAppStore(std::move(services));
    std::vector<std::size_t> listed;
    // Every change of the list, as the store reduced it.
    Subscription watching = app.store->subscribe([&](const AppStatePtr &state) {
        const std::size_t size = state->connectedLumenosState->lumenos.size();
        // Subscribers also hear of changes that leave the list alone. Recording only a new,
        // non-empty size leaves one entry per batch.
        if (size > 0 && (listed.empty() || listed.back() != size))
            listed.push_back(size);
    });
    app.store->dispatch(startLumenoDiscovery());
    runPosted();
    // The handler exists only once the listener started by the dispatch has begun to browse, and
    // calling an empty one would throw.
    ASSERT_TRUE(browser.onEvent);
    // 120 devices found in one go (no prober answers on these addresses).
    for (int i = 0; i < 120; ++i)
        browser.onEvent(BrowseEvent::found, {"Stage " + std::to_string(i),
                                             "stage.local",
                                             80,
                                             {"127.0.3." + std::to_string(i + 1)}});
    // Real time, not the fake clock: the loop turns the event loop until all devices are in the
    // store and gives up after five seconds instead of hanging.
    QElapsedTimer waited;
    waited.start();
    while (app.store->state()->connectedLumenosState->lumenos.size() < 120 &&
           waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    ASSERT_EQ(app.store->state()->connectedLumenosState->lumenos.size(), 120u);
    ASSERT_FALSE(listed.empty());
    // Batches of at most 50 need at least three dispatches for 120 devices (50, 50, 20). One more
    // is allowed because the batches need not all be full.
    EXPECT_LE(listed.size(), 4u) << "a dispatch per report";
    std::size_t before = 0;
    for (const std::size_t size : listed) {
        // The sizes are unsigned, so a list that shrank would wrap to a huge difference and fail
        // here as well.
        EXPECT_LE(size - before, 50u) << "a batch of at most 50 devices";
        before = size;
    }
    app.store->dispatch(stopLumenoDiscovery());
    runPosted();
}

// Relies on nothing in this process having initialized the shared instance before. The discoveries
// built by the other tests are plain objects and do not register themselves.
TEST(DiscoveryInstanceTest, IsRefusedBeforeItWasInitialized)
{
    try {
        LumenoDiscovery::instance();
        FAIL() << "no error";
    } catch (const std::logic_error &error) {
        EXPECT_STREQ(error.what(), "Ensure LumenoDiscovery.initialize() has been called before "
                                   "accessing instance property");
    }
}

// The device name is derived from the address, so rows can be told apart. Pass an empty show name
// for a device without a show and port 0 for one without a web page.
LumenoDeviceModel deviceAt(const std::string &address, LumenoConnectivityState state,
                           const std::string &showName = "Woods", std::int64_t port = 80)
{
    LumenoDeviceModel device;
    device.ipAddress = address;
    device.deviceName = "Device " + address;
    device.hostName = "host.local";
    device.showName = showName;
    device.port = port;
    device.connectivityState = state;
    return device;
}

// Puts the real screen on a real store with scripted dialogs, notices and links. Tests change the
// state through dispatch and then look widgets up by their object names.
class LumenosScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppStoreServices services;
        services.clock = &clock;
        // An exception_ptr can only be read by rethrowing it. The action's name goes in front of
        // the message, so a test can check which action failed.
        services.onAsyncError = [this](std::string_view name, std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception &e) {
                errors.push_back(std::string(name) + ": " + e.what());
            }
        };
        // The scripted services have to be installed before the next line moves the whole set into
        // the store.
        window.install(services);
        m_app = makeAppStore(std::move(services));
        m_container = std::make_unique<LumenosScreenContainer>(*m_app.store);
        // A fixed size, because the test of long names measures what fits into the table.
        m_container->resize(1000, 700);
        m_container->show();
    }
    void TearDown() override
    {
        // The screen refers to the store, so it has to go first.
        m_container.reset();
        m_app.store.reset();
    }

    Store &store() { return *m_app.store; }
    // Dispatches, then lets the change notification reach the screen.
    void dispatch(const Action &action)
    {
        store().dispatch(action);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // A missing widget is recorded as a failure under its name, but the null pointer is still
    // returned to the caller.
    template <class W = QWidget> W *find(const QString &name)
    {
        W *widget = m_container->findChild<W *>(name);
        EXPECT_TRUE(widget) << name.toStdString();
        return widget;
    }
    // The entry is keyed by its address, so adding a device with a known address updates its row
    // and a new address appends one.
    void add(const LumenoDeviceModel &device)
    {
        OrderedMap<std::string, LumenoDeviceModel> entry;
        entry.insert(device.ipAddress, device);
        dispatch(AddConnectedLumenos{entry});
    }
    // Menu entries are looked up by object name inside the menu of the row's button, so their
    // visible texts can be checked separately.
    QAction *entry(int row, const char *value)
    {
        auto *button = find<QToolButton>(QStringLiteral("lumenos.row.%1.menu").arg(row));
        return button->menu()->findChild<QAction *>(QString::fromLatin1(value));
    }
    // Asks whether the widget would show within the screen, which does not depend on the window
    // itself being on display.
    bool visible(const QString &name) { return find(name)->isVisibleTo(m_container.get()); }

    FakeClock clock;
    ScriptedServices window{clock};
    std::vector<std::string> errors;

private:
    AppStore m_app;
    std::unique_ptr<LumenosScreenContainer> m_container;
};

TEST_F(LumenosScreenTest, ShowsTheInvitationTheSearchAndTheTableInThatOrderOfPrecedence)
{
    EXPECT_TRUE(visible("lumenos.find"));
    EXPECT_TRUE(visible("lumenos.refresh"));
    EXPECT_FALSE(visible("lumenos.stop"));
    EXPECT_FALSE(visible("lumenos.searching"));

    dispatch(SetIsSearchingForLumenos{true});
    EXPECT_TRUE(visible("lumenos.searching"));
    EXPECT_TRUE(visible("lumenos.stop"));
    EXPECT_FALSE(visible("lumenos.refresh"));
    EXPECT_FALSE(visible("lumenos.table"));

    // One device is enough for the table to replace the search view, while the stop button stays
    // because the search is still running.
    add(deviceAt("10.0.0.5", LumenoConnectivityState::partial));
    EXPECT_TRUE(visible("lumenos.table"));
    EXPECT_FALSE(visible("lumenos.searching"));
    EXPECT_TRUE(visible("lumenos.stop"));

    dispatch(SetIsSearchingForLumenos{false});
    EXPECT_TRUE(visible("lumenos.table"));
    EXPECT_TRUE(visible("lumenos.refresh"));
}

TEST_F(LumenosScreenTest, FindLumenosStartsASearchThatNeedsTheDiscovery)
{
    // The fixture sets no discovery in the services, so the action falls back to the shared
    // instance, which was never initialized and throws.
    QTest::mouseClick(find<QPushButton>("lumenos.find"), Qt::LeftButton);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "startLumenoDiscovery: Ensure LumenoDiscovery.initialize() has been "
                         "called before accessing instance property");
    // A discovery that could not be set up at start says so like one without DNS-SD.
    EXPECT_EQ(window.notices.messages(), std::vector<std::string>{kDiscoveryUnavailableNotice});
    // The failed start must not leave the search flag set, or the screen would show a search that
    // never ends.
    EXPECT_FALSE(store().state()->connectedLumenosState->isSearching);
    EXPECT_TRUE(visible("lumenos.find"));
}

TEST_F(LumenosScreenTest, OffersShowTransfersOnlyToDevicesThatAnsweredTheProbe)
{
    add(deviceAt("10.0.0.2", LumenoConnectivityState::partial));
    add(deviceAt("10.0.0.3", LumenoConnectivityState::full));
    // Fully connected but without a show: uploads are possible, yet there is nothing to download.
    add(deviceAt("10.0.0.4", LumenoConnectivityState::full, ""));
    add(deviceAt("10.0.0.5", LumenoConnectivityState::disconnected));
    struct Expected
    {
        bool uploads;
        bool download;
        QString connection;
        QString tooltip;
    };
    // One line per device in the order they were added. A disconnected device keeps its row and is
    // shown as "lost".
    const std::vector<Expected> rows{
        {false, false, "partial", "Unable to establish full connection"},
        {true, true, "full", ""},
        {true, false, "full", ""},
        {false, false, "lost", "Device lost"},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entry(i, kUploadCurrentEntry)->isEnabled(), rows[i].uploads);
        EXPECT_EQ(entry(i, kUploadOtherEntry)->isEnabled(), rows[i].uploads);
        EXPECT_EQ(entry(i, kDownloadEntry)->isEnabled(), rows[i].download);
        EXPECT_FALSE(entry(i, kUploadDemoEntry)->isVisible());
        auto *icon = find<QLabel>(QStringLiteral("lumenos.row.%1.icon").arg(i));
        EXPECT_EQ(icon->property("connection").toString(), rows[i].connection);
        EXPECT_EQ(icon->toolTip(), rows[i].tooltip);
    }
    EXPECT_EQ(entry(0, kUploadCurrentEntry)->text(), "Upload this showfile..");
    EXPECT_EQ(entry(0, kUploadOtherEntry)->text(), "Upload other showfile..");
    EXPECT_EQ(entry(0, kDownloadEntry)->text(), "Download Showfile..");

    // A probe answer later enables the entries of the row it stands in.
    add(deviceAt("10.0.0.2", LumenoConnectivityState::full));
    // The row was found by its address: the partial device that came first is still row 0, and now
    // its entries work.
    EXPECT_TRUE(entry(0, kUploadCurrentEntry)->isEnabled());

    // The demo entry depends on the open file, not on the device, so it stays hidden in every row
    // until the current show is a demo.
    ManifestModel demo;
    demo.isDemoShow = true;
    dispatch(UpdateCurrentFileDetails{demo, ""});
    EXPECT_TRUE(entry(1, kUploadDemoEntry)->isVisible());
    EXPECT_EQ(entry(1, kUploadDemoEntry)->text(), "Upload demo showfile..");
}

TEST_F(LumenosScreenTest, UploadingTheCurrentShowAsksFirst)
{
    add(deviceAt("10.0.0.3", LumenoConnectivityState::full));
    // The answer has to be queued before the entry is triggered. Index 0 picks the first button,
    // Cancel, so no upload may begin.
    window.dialogs.queueAlertAnswer(0);
    entry(0, kUploadCurrentEntry)->trigger();
    ASSERT_EQ(window.dialogs.alerts.size(), 1u);
    EXPECT_EQ(window.dialogs.alerts[0].content.title, "Upload Untitled Show?");
    EXPECT_EQ(window.dialogs.alerts[0].content.buttons,
              (std::vector<std::string>{"Cancel", "Upload"}));
    EXPECT_TRUE(window.waitingDialogs.records->empty());
}

TEST_F(LumenosScreenTest, AReportAboutOneDeviceLeavesTheOtherRowsAsTheyAre)
{
    for (int i = 2; i < 6; ++i)
        add(deviceAt("10.0.0." + std::to_string(i), LumenoConnectivityState::partial));
    auto *table = find<QTableWidget>("lumenos.table");
    // The item pointers serve as identities: a rebuilt row would hold a new item even if its text
    // were the same.
    std::vector<QTableWidgetItem *> names;
    for (int row = 0; row < 4; ++row)
        names.push_back(table->item(row, 1));

    // Addresses .2 to .5 fill rows 0 to 3, so .4 is row 2. Row 1 is checked below as the untouched
    // neighbour.
    LumenoDeviceModel renamed = deviceAt("10.0.0.4", LumenoConnectivityState::full);
    renamed.deviceName = "Stage Right";
    add(renamed);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(table->item(row, 1), names[std::size_t(row)]) << "the row was not rebuilt";
    }
    EXPECT_EQ(table->item(2, 1)->text(), QStringLiteral("Stage Right"));
    EXPECT_EQ(find<QLabel>("lumenos.row.2.icon")->property("connection").toString(), "full");
    EXPECT_EQ(find<QLabel>("lumenos.row.1.icon")->property("connection").toString(), "partial");
    EXPECT_TRUE(entry(2, kUploadCurrentEntry)->isEnabled());
    EXPECT_FALSE(entry(1, kUploadCurrentEntry)->isEnabled());
}

TEST_F(LumenosScreenTest, ShowsDeviceTextsWithoutBidirectionalControls)
{
    LumenoDeviceModel device = deviceAt("10.0.0.3", LumenoConnectivityState::full);
    device.deviceName = "Stage \u202Etfel";
    device.showName = "\u2067Woods\u2069";
    device.hostName = "host\u200F.local";
    add(device);
    auto *table = find<QTableWidget>("lumenos.table");
    // Columns 1, 2 and 4 hold the device name, the show name and the host name.
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Stage tfel"));
    EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("Woods"));
    EXPECT_EQ(table->item(0, 4)->text(), QStringLiteral("host.local"));
    // The store keeps what the device sent, for the requests.
    EXPECT_EQ(store().state()->connectedLumenosState->lumenos.find("10.0.0.3")->deviceName,
              "Stage \u202Etfel");
}

TEST_F(LumenosScreenTest, DeviceTextsThatLookLikeMarkupShowAsSentOnHover)
{
    // Qt shows a tool tip that looks like markup as rich text, so tags would vanish, entities
    // would be decoded and images loaded. The last text is plain and guards against escaping that
    // becomes visible.
    const std::vector<std::string> texts{
        "<b>Stage</b> Left", "<img src=\"/usr/share/pixmaps/debian-logo.png\">", "Tom &amp; Jerry",
        "<a href=\"http://example.invalid\">Pit</a>", "Plain Stage"};
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        LumenoDeviceModel device = deviceAt("10.0.0.3", LumenoConnectivityState::full);
        device.deviceName = text;
        device.showName = text + " show";
        device.hostName = text + ".local";
        // Every round uses the same address, so the list is emptied first and each text gets a
        // newly built row.
        dispatch(ClearConnectedLumenos{});
        add(device);
        auto *table = find<QTableWidget>("lumenos.table");
        const std::vector<std::pair<int, std::string>> columns{
            {1, device.deviceName}, {2, device.showName}, {4, device.hostName}};
        for (const auto &[column, expected] : columns) {
            SCOPED_TRACE(column);
            EXPECT_EQ(table->item(0, column)->text().toStdString(), expected);
            // The cell is compared directly, but the tool tip goes through shownToolTip, because
            // what counts is the text the user sees and not the string that was set.
            EXPECT_EQ(shownToolTip(table->item(0, column)->toolTip()).toStdString(), expected);
        }
    }
}

TEST_F(LumenosScreenTest, LongNamesAreElidedSoEveryRowsAddressAndMenuStayInSight)
{
    LumenoDeviceModel verbose = deviceAt("10.0.0.3", LumenoConnectivityState::full);
    verbose.deviceName = "Stage " + std::string(300, 'N');
    verbose.showName = "The Very Long Running Show " + std::string(300, 'S');
    verbose.hostName = std::string(200, 'h') + ".local";
    add(verbose);
    add(deviceAt("10.0.0.4", LumenoConnectivityState::full));
    auto *table = find<QTableWidget>("lumenos.table");
    // Lets the layout of the new rows settle before anything is measured.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << "nothing lies beyond the right edge";
    const QRect inSight = table->viewport()->rect();
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        for (const char *part : {"address", "vossel", "menu"}) {
            SCOPED_TRACE(part);
            auto *widget = find(QStringLiteral("lumenos.row.%1.%2").arg(row).arg(part));
            // The widgets sit inside cells, so their position is first mapped to the viewport. The
            // whole rectangle has to lie inside it, not just a corner.
            const QRect placed(widget->mapTo(table->viewport(), QPoint(0, 0)), widget->size());
            EXPECT_TRUE(inSight.contains(placed)) << placed.x() << "+" << placed.width();
        }
    }
    const std::vector<std::pair<int, std::string>> columns{
        {1, verbose.deviceName}, {2, verbose.showName}, {4, verbose.hostName}};
    for (const auto &[column, text] : columns) {
        SCOPED_TRACE(column);
        // The tool tip is the only place where an elided text can be read in full. These names
        // hold no markup, so the raw string can be compared.
        EXPECT_EQ(table->item(0, column)->toolTip().toStdString(), text);
        EXPECT_LT(table->columnWidth(column), table->width()) << "the column does not grow";
    }
}

TEST_F(LumenosScreenTest, NamesThisComputerAndLinksToVosselOnlyWithAPort)
{
    // Only the network address is announced as the computer's own. The loopback address in the
    // first row has to be recognised without it.
    dispatch(SetOwnAddresses{{"192.168.1.7"}});
    add(deviceAt("127.0.0.1", LumenoConnectivityState::full, "Woods", 8080));
    add(deviceAt("192.168.1.7", LumenoConnectivityState::full, "Woods", 8081));
    add(deviceAt("192.168.1.20", LumenoConnectivityState::full, "Woods", 80));
    add(deviceAt("192.168.1.21", LumenoConnectivityState::partial, "", 0));
    // Label and link for each row. Own addresses are linked as localhost with their port, other
    // devices keep their address, and port 0 gives no link and a disabled button.
    const std::vector<std::pair<QString, QString>> rows{
        {"This device", "http://localhost:8080"},
        {"This device", "http://localhost:8081"},
        {"192.168.1.20", "http://192.168.1.20:80"},
        {"192.168.1.21", ""},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(find<QLabel>(QStringLiteral("lumenos.row.%1.address").arg(i))->text(),
                  rows[i].first);
        auto *vossel = find<QPushButton>(QStringLiteral("lumenos.row.%1.vossel").arg(i));
        EXPECT_EQ(vossel->isEnabled(), !rows[i].second.isEmpty());
        // Emptied for each row, so the count below covers only this click. Clicking a disabled
        // button must open nothing.
        window.urlLauncher.opened.clear();
        QTest::mouseClick(vossel, Qt::LeftButton);
        if (rows[i].second.isEmpty()) {
            EXPECT_TRUE(window.urlLauncher.opened.empty());
        } else {
            ASSERT_EQ(window.urlLauncher.opened.size(), 1u);
            EXPECT_EQ(window.urlLauncher.opened[0], QUrl(rows[i].second));
        }
    }
}

} // namespace
} // namespace tavrel::testing
