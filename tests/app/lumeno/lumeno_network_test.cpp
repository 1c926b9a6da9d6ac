// The discovery and the device actions against real Avahi and fake devices of ours, inside the
// network namespace that tests/scripts/lumeno_namespace.sh makes.

#include "app/effects/close/application_close.h"
#include "app/effects/lumeno_actions/lumeno_device_actions.h"
#include "app/effects/showfile_test_support.h"
#include "app/lumeno/avahi_dnssd_browser.h"
#include "app/lumeno/lumeno_discovery.h"
#include "app/lumeno/lumeno_http.h"
#include "app/store/app_state.h"
#include "app/store/connected_lumenos/connected_lumenos_actions.h"
#include "app/store/file/file_actions.h"
#include "core/logging/logging_manager.h"
#include "lumeno_namespace_support.h"
#include "support/log_tail.h"

#include <QFile>

#include <sys/mount.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace tavrel::testing {
namespace {

using namespace std::chrono_literals;

// Reads the bytes unchanged, for exact comparison; a file that cannot be opened gives an empty
// string.
std::string readText(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts the real Avahi browser and discovery into the store, while the discovery's time comes from
// the fixture's clock. Network traffic therefore takes real time, waited for with waitReal() or
// runEventsFor(), but time limits on that clock pass only when it is advanced.
class LumenoNetworkTest : public ShowfileFlowTest
{
protected:
    void extendServices(AppStoreServices &services) override
    {
        services.lumenoDiscovery = &discovery;
        // The value is copied when the services are put together, so a test that changes
        // inactivity must call restart() for it to count.
        services.deviceInactivityTimeout = inactivity;
        stopDiscoveryHook = [this] { return discovery.stopDiscovery(); };
    }

    fs::path logFile(const std::string &name) { return scratch() / (name + ".log"); }

    // Gives a pointer into the present state, or null when nothing is listed under the address. A
    // test that goes on running events copies the model first.
    const LumenoDeviceModel *device(const std::string &address)
    {
        return state().connectedLumenosState->lumenos.find(address);
    }
    bool deviceIs(const std::string &address, LumenoConnectivityState expected)
    {
        // A device that is not listed matches no state, so this can be polled before the device
        // has been found.
        const LumenoDeviceModel *found = device(address);
        return found && found->connectivityState == expected;
    }

    // Starts a search; the probe window stands still until closeProbeWindow().
    void startSearch() { store().dispatch(startLumenoDiscovery()); }
    // The probe window of every probe sent so far runs out.
    void closeProbeWindow()
    {
        runEventsFor(100); // the replies on their way arrive
        // The clock moves only after the real wait above; the other way round, replies still in
        // the socket would count as too late.
        clock.advance(5s);
        // The replies are decoded on a worker, then reported.
        runEventsFor(200);
    }

    // A device of the network: published by DNS-SD, answering as flags say.
    struct Device
    {
        // Members are destroyed in reverse order: the publication is withdrawn first, then the
        // process behind it stops, so no service is announced without its device.
        std::unique_ptr<FakeDevice> fake;
        std::unique_ptr<Publication> publication;
    };
    Device addDevice(const std::string &name, const std::string &address, QStringList flags = {})
    {
        Device d;
        // The device is started before it is published. Its constructor waits for READY, by when
        // the probe socket is bound, so the first probe cannot be missed.
        d.fake = std::make_unique<FakeDevice>(
            address, logFile(address), QStringList{"--name", QString::fromStdString(name)} + flags);
        d.publication = std::make_unique<Publication>(
            name, "host-" + address.substr(address.rfind('.') + 1) + ".local", 80, address);
        return d;
    }

    // A fully known device at the address.
    LumenoDeviceModel fullDevice(const std::string &address, const std::string &name)
    {
        // Filled in by hand, so the upload and download tests need neither a search nor a
        // publication.
        LumenoDeviceModel d;
        d.ipAddress = address;
        d.deviceName = name;
        d.port = 80;
        d.showName = "Into the Woods";
        d.connectivityState = LumenoConnectivityState::full;
        return d;
    }

    std::vector<std::string> noticeTexts() { return window.notices.messages(); }

    // Builds the store again with the limits set now.
    void restart()
    {
        // Everything the old store held is gone afterwards, so this belongs at the start of a
        // test, before show files are written or state is remembered.
        TearDown();
        SetUp();
    }

    std::chrono::milliseconds inactivity = 30s;
    // The discovery keeps to this browser, so the browser must be declared before it and is
    // destroyed after it.
    AvahiDnsSdBrowser browser;
    LumenoDiscovery discovery{browser, clock};
};

TEST_F(LumenoNetworkTest, APublishedDeviceIsPartlyKnownAtOnceAndFullyKnownAfterItsProbeAnswer)
{
    Device stage = addDevice("Stage Left", "127.0.0.2");
    startSearch();
    EXPECT_TRUE(state().connectedLumenosState->isSearching);
    ASSERT_TRUE(waitReal([&] { return deviceIs("127.0.0.2", LumenoConnectivityState::partial); }));
    // A copy, because the events run below may replace the state the pointer leads into.
    const LumenoDeviceModel partial = *device("127.0.0.2");
    EXPECT_EQ(partial.deviceName, "Stage Left");
    EXPECT_EQ(partial.hostName, "host-2.local");
    EXPECT_EQ(partial.port, 80);
    EXPECT_EQ(partial.showName, "");

    // The device has answered by now, but the clock has not moved. This makes the check below
    // meaningful: the reply alone does not change the state before the window ends.
    ASSERT_TRUE(waitReal([&] { return stage.fake->logged("REPLIED"); }));
    // The log ends each line after the payload, so matching LUMEN together with the line end shows
    // that no other characters follow it on that line.
    EXPECT_TRUE(stage.fake->logged("PROBE 127.0.0.1 LUMEN\n"));
    EXPECT_TRUE(deviceIs("127.0.0.2", LumenoConnectivityState::partial)) << "before the window";
    closeProbeWindow();
    ASSERT_TRUE(deviceIs("127.0.0.2", LumenoConnectivityState::full));
    const LumenoDeviceModel full = *device("127.0.0.2");
    EXPECT_EQ(full.showName, "Into the Woods");
    EXPECT_EQ(full.softwareVersion, "2.1.0");
    // The reply claims 10.9.9.9 and claimed.local: the probed address and DNS-SD's host win.
    EXPECT_EQ(full.ipAddress, "127.0.0.2");
    EXPECT_EQ(full.hostName, "host-2.local");
    // The answer completes the entry that DNS-SD made instead of adding a second one under the
    // claimed address.
    EXPECT_EQ(state().connectedLumenosState->lumenos.size(), 1u);
}

// Runs one device per kind of reply side by side in a single search, so a bad reply from one must
// not disturb the others.
TEST_F(LumenoNetworkTest, OnlyAValidReplyFromTheProbedAddressWithinTheWindowMakesADeviceFull)
{
    struct Case
    {
        std::string address;
        QStringList flags;
        bool full;
        std::string showName;
    };
    // The order matters, since devices[i] belongs to cases[i] and the late device is picked by its
    // index below. For the device that answers twice, the first reply carries the show name First
    // Reply, so expecting Into the Woods proves that the last reply counts.
    const std::vector<Case> cases{
        {"127.0.0.2", {}, true, "Into the Woods"},
        {"127.0.0.3", {"--probe", "malformed"}, false, ""},
        {"127.0.0.4", {"--probe", "trailing-newline"}, false, ""},
        {"127.0.0.5", {"--probe", "wrong-key"}, false, ""},
        {"127.0.0.6", {"--probe", "other-address", "--reply-from", "127.0.0.99"}, false, ""},
        {"127.0.0.7", {"--probe", "late", "--late-ms", "1500"}, false, ""},
        {"127.0.0.8", {"--probe", "twice"}, true, "Into the Woods"},
        {"127.0.0.9", {"--probe", "none"}, false, ""},
    };
    std::vector<Device> devices;
    for (const Case &c : cases)
        devices.push_back(addDevice("Device " + c.address, c.address, c.flags));
    startSearch();
    // Each mode writes REPLIED, even the one that sends nothing. The late device writes it when
    // the probe comes in, before its delayed answer goes out, so this wait does not cover that
    // answer.
    ASSERT_TRUE(waitReal([&] {
        return std::ranges::all_of(devices,
                                   [](const Device &d) { return d.fake->logged("REPLIED"); });
    }));
    closeProbeWindow();
    // The late reply arrives after the window has closed.
    runEventsFor(1800);
    ASSERT_TRUE(devices[5].fake->logged("REPLIED late"));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].address);
        // Even a device whose reply was rejected must be listed, since DNS-SD found it; this also
        // guards the dereferences below.
        ASSERT_TRUE(device(cases[i].address));
        EXPECT_EQ(device(cases[i].address)->connectivityState,
                  cases[i].full ? LumenoConnectivityState::full : LumenoConnectivityState::partial);
        EXPECT_EQ(device(cases[i].address)->showName, cases[i].showName);
    }
    EXPECT_EQ(state().connectedLumenosState->lumenos.size(), cases.size());
}

TEST_F(LumenoNetworkTest, AServiceWithoutAnAddressIsListedUnderNoAddressAndNotProbed)
{
    // The empty address means no address record is published, so ghost.local resolves to nothing
    // and the entry is kept under the empty string.
    Publication ghost("Ghost", "ghost.local", 80, "");
    startSearch();
    // The daemon may still report a service an earlier test published, also without an address.
    ASSERT_TRUE(waitReal([&] { return device("") && device("")->deviceName == "Ghost"; }, 30000));
    // With no address there is nowhere to send a probe, so the device cannot get beyond partial.
    EXPECT_EQ(device("")->connectivityState, LumenoConnectivityState::partial);
}

TEST_F(LumenoNetworkTest, ALostServiceMarksItsDeviceLost)
{
    Device stage = addDevice("Stage Left", "127.0.0.2");
    startSearch();
    ASSERT_TRUE(waitReal([&] { return stage.fake->logged("REPLIED"); }));
    closeProbeWindow();
    ASSERT_TRUE(deviceIs("127.0.0.2", LumenoConnectivityState::full));
    // Only the announcement ends; the fake device goes on running and could still answer. The
    // change to disconnected therefore comes from DNS-SD alone.
    stage.publication->withdraw();
    ASSERT_TRUE(
        waitReal([&] { return deviceIs("127.0.0.2", LumenoConnectivityState::disconnected); }));
    // A lost device keeps its entry and what was known of it; only its connectivity changes.
    EXPECT_EQ(device("127.0.0.2")->deviceName, "Stage Left");
    EXPECT_EQ(state().connectedLumenosState->lumenos.size(), 1u);
}

TEST_F(LumenoNetworkTest, TheSearchEndsAfterThirtySecondsAndWhenTheApplicationCloses)
{
    startSearch();
    // The limit is approached in two steps: at 29 s the search must still run, and one more second
    // makes the 30. Events run in between, so a timer that fired too early would show.
    clock.advance(29s);
    runEventsFor(20);
    EXPECT_TRUE(state().connectedLumenosState->isSearching);
    clock.advance(1s);
    ASSERT_TRUE(waitReal([&] { return !state().connectedLumenosState->isSearching; }));

    // A second search, started after the first ran out, is still running when the application
    // closes.
    startSearch();
    ASSERT_TRUE(state().connectedLumenosState->isSearching);
    bool closed = false;
    // The unsaved-changes question, if it comes, is answered "Don't Save".
    window.dialogs.queueAlertAnswer(1);
    store().dispatch(handleApplicationClose([&] { closed = true; }));
    ASSERT_TRUE(drive([&] { return closed; }));
    EXPECT_FALSE(state().connectedLumenosState->isSearching);
    // The browse has ended: a device published now is not found.
    Device late = addDevice("Late", "127.0.0.3");
    // Real time for Avahi to report the new service, if anything were still browsing. No probe in
    // the device's log and no entry in the state show that nothing was.
    runEventsFor(1500);
    EXPECT_FALSE(late.fake->logged("PROBE"));
    EXPECT_EQ(device("127.0.0.3"), nullptr);
}

TEST_F(LumenoNetworkTest, UploadingANeverSavedShowSendsOnePartAndShowsItsSuccess)
{
    FakeDevice fake("127.0.0.2", logFile("stage"));
    // Answers the upload question checked below; 1 is the index of the button that goes ahead.
    window.dialogs.queueAlertAnswer(1);
    store().dispatch(uploadCurrentShowfile(fullDevice("127.0.0.2", "Stage Left")));
    ASSERT_TRUE(drive([&] { return !noticeTexts().empty(); }));
    EXPECT_EQ(noticeTexts(),
              std::vector<std::string>{"Untitled Show successfully uploaded to Stage Left"});
    ASSERT_EQ(window.dialogs.alerts.size(), 1u);
    EXPECT_EQ(window.dialogs.alerts[0].content.title, "Upload Untitled Show?");
    EXPECT_EQ(window.dialogs.alerts[0].content.text,
              "Are you sure you want to upload the current showfile to Stage Left");

    // A show without a file of its own is written to the temporary folder under its title first,
    // and that copy is what gets sent. Its size is compared with the size the device received.
    const fs::path sent = storage().getShowfileTempStorageDirectory() / "Untitled Show.tavrel";
    ASSERT_TRUE(fs::exists(sent));
    // This is the fake device's own log format. The nothing after filename= is part of the check:
    // the part must carry no file name.
    const std::string line = "parts=1 name=file filename= type=application/octet-stream size=" +
                             std::to_string(fs::file_size(sent));
    EXPECT_TRUE(fake.logged(line)) << fake.log();
    EXPECT_TRUE(fake.logged("PUT /upload content-type=multipart/form-data; boundary="));
    ASSERT_GE(window.waitingDialogs.records->size(), 2u);
    // The records are in opening order, so this also checks that preparing comes before uploading.
    EXPECT_EQ(window.waitingDialogs.record(0).message, "Preparing Showfile");
    EXPECT_EQ(window.waitingDialogs.record(1).message,
              "Uploading showfile. This may take a while...");
}

TEST_F(LumenoNetworkTest, AnUploadTheDeviceRefusesIsAFailureWithItsStatusInTheLog)
{
    struct Case
    {
        int status;
        bool current;
        std::string notice;
    };
    // The notice depends on which upload was used as well as on the outcome: the current show and
    // another file have differently worded failures, matched letter by letter. A redirect, 302,
    // counts as a failure and is not followed to success, while 201 is a success although it is
    // not 200.
    const std::vector<Case> cases{
        {500, false, "An error occured: Unable to upload showfile"},
        {404, true, "An error has occured: Unable to upload showfile"},
        {302, false, "An error occured: Unable to upload showfile"},
        {201, false, "Company successfully uploaded to Stage Left"},
    };
    const fs::path show = writeShowFile("Company");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        window.notices.shown.clear();
        // Made anew in each round and stopped at its end, which frees port 80 for the next. The
        // status in the log's name keeps the rounds apart, so neither READY nor a PUT of an
        // earlier round can be found.
        FakeDevice fake("127.0.0.2", logFile("stage-" + std::to_string(c.status)),
                        {"--upload-status", QString::number(c.status)});
        LogTail log;
        // The two uploads ask different things: the current show needs a confirmation, another
        // file needs a choice in the open panel.
        if (c.current)
            window.dialogs.queueAlertAnswer(1);
        else
            window.filePanels.queueOpenFile(show.string());
        const LumenoDeviceModel stage = fullDevice("127.0.0.2", "Stage Left");
        store().dispatch(c.current ? uploadCurrentShowfile(stage) : uploadOtherShowfile(stage));
        ASSERT_TRUE(drive([&] { return !noticeTexts().empty(); }));
        EXPECT_EQ(noticeTexts(), std::vector<std::string>{c.notice});
        // The request reached the device, so the failure comes from the answer's status and not
        // from a connection that was never made.
        EXPECT_TRUE(fake.logged("PUT /upload")) << "the device had the show and refused it";
        if (c.status != 201) {
            EXPECT_NE(log.text().find("Failed to upload showfile to lumeno."), std::string::npos);
            EXPECT_NE(log.text().find("status " + std::to_string(c.status)), std::string::npos)
                << log.text();
        }
    }
}

TEST_F(LumenoNetworkTest, WithNothingListeningTheErrorComesAfterTheBusyDialogsMinimum)
{
    // The process runs and reports READY, but nothing listens on port 80, so the connection fails
    // almost at once. The busy dialog would only flash up if it had no minimum time.
    FakeDevice fake("127.0.0.2", logFile("stage"), {"--no-http"});
    const fs::path show = writeShowFile("Company");
    window.filePanels.queueOpenFile(show.string());
    LogTail log;
    store().dispatch(uploadOtherShowfile(fullDevice("127.0.0.2", "Stage Left")));
    ASSERT_TRUE(drive([&] { return !noticeTexts().empty(); }, 10ms));
    EXPECT_EQ(noticeTexts(),
              std::vector<std::string>{"An error occured: Unable to upload showfile"});
    ASSERT_EQ(window.waitingDialogs.records->size(), 1u);
    const WaitingDialogRecord &busy = window.waitingDialogs.record(0);
    // The closing time is optional and must be there before it is dereferenced below.
    ASSERT_TRUE(busy.closedAt);
    EXPECT_GE(*busy.closedAt - busy.openedAt, 3s);
    // The notice must wait for the dialog to close; an error shown on top of it would break the
    // order the user sees.
    EXPECT_GE(window.notices.shown[0].shownAt, *busy.closedAt);
    EXPECT_NE(log.text().find("WARNING"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("Failed to upload showfile to lumeno."), std::string::npos);
}

TEST_F(LumenoNetworkTest, AnUploadsReplyMustComeWholeSoonAfterTheShowHasGoneOut)
{
    const fs::path show = writeShowFile("Company");
    LumenoTransferLimits limits;
    // One second is far below the trickled reply's length: 4096 bytes at 20 ms each take about 82
    // s. A limit on silence alone would not catch it, since a byte keeps coming.
    limits.uploadReply = 1s;
    struct Case
    {
        QStringList flags;
        std::string failure; // "" for an upload that succeeds
    };
    const std::vector<Case> cases{
        // A byte every 20 ms: never silent, and never done within the reply's time.
        {{"--upload-mode", "trickle"}, "no whole reply came within 1000 ms of the upload's end"},
        {{}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags.join(' ').toStdString());
        FakeDevice fake("127.0.0.2", logFile("stage-" + c.flags.join('-').toStdString()), c.flags);
        // Calls the transfer itself, without the store's dialogs and notices, so that the limits
        // can be passed in and the exception looked at.
        auto outcome = start(uploadFileToLumeno(lumenoUri("127.0.0.2", "/upload"), show, limits));
        ASSERT_TRUE(drive([&] { return outcome->done; }, 10ms));
        // The device logs the parts only once it has read the whole body, so the upload itself was
        // complete and just the reply was at fault.
        EXPECT_TRUE(fake.logged("parts=1 name=file")) << "the device had the whole show";
        if (c.failure.empty()) {
            EXPECT_FALSE(outcome->error);
            continue;
        }
        ASSERT_TRUE(outcome->error);
        // The stored exception is thrown again to reach its text. One of another type is not
        // caught here and fails the test.
        try {
            std::rethrow_exception(outcome->error);
        } catch (const LumenoRequestError &error) {
            EXPECT_NE(std::string(error.what()).find(c.failure), std::string::npos) << error.what();
        }
    }
}

TEST_F(LumenoNetworkTest, ThePrepareRequestMayStaySilentLongerThanATransfer)
{
    // Far shorter than the prepare's delay below, so the test tells the two limits apart: 1200 ms
    // of silence is over the 300 ms for transfers but within the 3 s for the prepare.
    inactivity = 300ms;
    restart();
    DeviceDownloadOptions options;
    options.prepareTimeout = 3s;
    {
        // Silent for longer than a transfer may be, within the prepare's own time.
        FakeDevice slow("127.0.0.2", logFile("slow"),
                        {"--prepare-delay-ms", "1200", "--download-mode", "endless"});
        store().dispatch(downloadShowfile(fullDevice("127.0.0.2", "Stage Left"), options));
        // The endless body makes the download end with a notice, which is all this wait needs.
        // What counts is that the second request was sent at all.
        ASSERT_TRUE(drive([&] { return !noticeTexts().empty(); }, 10ms));
        EXPECT_TRUE(slow.logged("GET /showfileDownload")) << "the prepare succeeded";
    }

    // Without this the wait below would be over at once, on the notice of the first download.
    window.notices.shown.clear();
    options.prepareTimeout = 500ms;
    // The device holds its answer back for 20 s, so the 500 ms limit is what ends the request. The
    // earlier device has gone with its block, leaving the address free.
    FakeDevice fake("127.0.0.2", logFile("stage"), {"--silent"});
    store().dispatch(downloadShowfile(fullDevice("127.0.0.2", "Stage Left"), options));
    ASSERT_TRUE(drive([&] { return !noticeTexts().empty(); }, 10ms));
    EXPECT_EQ(noticeTexts(),
              std::vector<std::string>{"An Error occured. Unable to download showfile."});
    EXPECT_TRUE(fake.logged("GET /prepareShowfileDownload"));
    // A prepare that failed must end the action; the download is not asked for anyway.
    EXPECT_FALSE(fake.logged("GET /showfileDownload"));
}

TEST_F(LumenoNetworkTest, APrepareAnswerTrickledPastItsTimeEndsTheDownload)
{
    DeviceDownloadOptions options;
    // The whole answer would take about 82 s, 4096 bytes at 20 ms each, so only a limit on the
    // total time can end it after 1 s.
    options.prepareTimeout = 1s;
    // A byte every 20 ms: never silent, and never done within the prepare's time.
    FakeDevice fake("127.0.0.2", logFile("stage"), {"--prepare-mode", "trickle"});
    LogTail log;
    store().dispatch(downloadShowfile(fullDevice("127.0.0.2", "Stage Left"), options));
    ASSERT_TRUE(drive([&] { return !noticeTexts().empty(); }, 10ms));
    EXPECT_EQ(noticeTexts(),
              std::vector<std::string>{"An Error occured. Unable to download showfile."});
    // The reason goes to the log with its limit, while the notice above stays general.
    EXPECT_NE(log.text().find("no whole reply came within 1000 ms"), std::string::npos)
        << log.text();
    EXPECT_FALSE(fake.logged("GET /showfileDownload"));
    ASSERT_FALSE(window.waitingDialogs.records->empty());
    EXPECT_EQ(window.waitingDialogs.record(0).message, "Lumeno is preparing the showfile");
    EXPECT_TRUE(window.waitingDialogs.record(0).closedAt) << "the busy dialog is gone";
}

TEST_F(LumenoNetworkTest, APrepareAnsweredNotFoundEndsTheDownload)
{
    FakeDevice fake("127.0.0.2", logFile("stage"), {"--prepare-status", "404"});
    store().dispatch(downloadShowfile(fullDevice("127.0.0.2", "Stage Left")));
    ASSERT_TRUE(drive([&] { return !noticeTexts().empty(); }));
    EXPECT_EQ(noticeTexts(),
              std::vector<std::string>{"An Error occured. Unable to download showfile."});
    EXPECT_FALSE(fake.logged("GET /showfileDownload"));
    // The user is not asked for a place to save before there is something to save.
    EXPECT_TRUE(window.filePanels.saveCalls.empty());
}

// A zip archive of the given entries.
void writeZip(const fs::path &target,
              const std::vector<std::pair<std::string, std::string>> &entries)
{
    int error = 0;
    zip_t *archive = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto &[name, bytes] : entries) {
        // The last argument, 0, leaves the bytes with the caller. libzip reads them only when the
        // archive is closed, so entries must live until then.
        zip_source_t *source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0);
        // Deflated, so a large entry of zeros makes a small download.
        ASSERT_EQ(zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1), 0);
    }
    // The file is written here and not before, so errors in compressing or writing show up in this
    // result.
    ASSERT_EQ(zip_close(archive), 0);
}

TEST_F(LumenoNetworkTest, ADownloadedShowIsSavedWhereChosenAndOpens)
{
    const fs::path show = writeShowFile("Woods");
    const std::string bytes = readText(show);
    const fs::path zip = scratch() / "download.zip";
    writeZip(zip, {{"Into the Woods.tavrel", bytes}});
    FakeDevice fake("127.0.0.2", logFile("stage"),
                    {"--download-file", QString::fromStdString(zip.string())});
    const fs::path chosen = scratch() / "saved" / "Woods from Stage.tavrel";
    fs::create_directories(chosen.parent_path());
    {
        // The chosen file already exists, so the comparison below also proves that saving replaces
        // the old content. The block closes the file before the download starts.
        std::ofstream old(chosen);
        old << "an older file";
    }
    window.filePanels.queueSavePath(chosen.string());
    // The index of Open in the button list checked below; 0 would be Not now.
    window.dialogs.queueAlertAnswer(1);

    LumenoDeviceModel stage = fullDevice("127.0.0.2", "Stage Left");
    // A slash cannot be part of a file name. The suggested name has an underscore in its place,
    // while the question still shows the name as the device gave it.
    stage.showName = "Into/the Woods";
    store().dispatch(downloadShowfile(stage));
    // The path changes only when the downloaded show is opened, the last step of the action, so
    // everything before it has happened by then.
    ASSERT_TRUE(drive([&] { return state().fileState->currentFilePath == chosen.string(); }));
    ASSERT_EQ(window.filePanels.saveCalls.size(), 1u);
    EXPECT_EQ(window.filePanels.saveCalls[0].suggestedName, "Into_the Woods.tavrel");
    EXPECT_EQ(readText(chosen), bytes);
    ASSERT_EQ(window.dialogs.alerts.size(), 1u);
    EXPECT_EQ(window.dialogs.alerts[0].content.title, "");
    EXPECT_EQ(window.dialogs.alerts[0].content.text,
              "Would you like to open Into/the Woods now?\nAll unsaved changes to your current "
              "file will be lost.");
    EXPECT_EQ(window.dialogs.alerts[0].content.buttons,
              (std::vector<std::string>{"Not now", "Open"}));
    ASSERT_EQ(window.waitingDialogs.records->size() >= 2, true);
    EXPECT_EQ(window.waitingDialogs.record(0).message, "Lumeno is preparing the showfile");
    EXPECT_EQ(window.waitingDialogs.record(1).message, "Downloading showfile...");
}

// A device answering the download with an error sends an error page, not its show: the download
// fails with the status, before the save panel and without a word of a save, and the open show
// stays. The body here is a sound archive of a show, so only the status tells.
TEST_F(LumenoNetworkTest, ADownloadAnsweredWithAnErrorSaysSoWithItsStatus)
{
    const fs::path show = writeShowFile("Woods");
    const fs::path zip = scratch() / "download.zip";
    writeZip(zip, {{"Into the Woods.tavrel", readText(show)}});
    // Holding the old state keeps it available for comparison after each failed download.
    const AppStatePtr before = store().state();
    const fs::path buffer =
        storage().getShowfileTempStorageDirectory() / "downloaded_showfile_buffer";
    // A missing page, a server error and a redirect: each must fail although the body is a usable
    // show.
    for (const int status : {404, 500, 302}) {
        SCOPED_TRACE(status);
        const std::string code = std::to_string(status);
        FakeDevice fake("127.0.0.2", logFile("stage-" + code),
                        {"--download-file", QString::fromStdString(zip.string()),
                         "--download-status", QString::number(status)});

        const fs::path target = scratch() / "received.zip";
        // Each status is tried twice: first with the bare transfer, to see the status in its
        // exception, then through the whole action, to see what the user is told.
        auto direct =
            start(downloadFromLumeno(lumenoUri("127.0.0.2", "/showfileDownload"), target));
        ASSERT_TRUE(drive([&] { return direct->done; }));
        ASSERT_TRUE(direct->error);
        try {
            std::rethrow_exception(direct->error);
        } catch (const LumenoRequestError &error) {
            EXPECT_EQ(error.status(), status);
        }
        // A refused answer must not leave its body behind under the target's name.
        EXPECT_FALSE(fs::exists(target));

        window.notices.shown.clear();
        LogTail log;
        store().dispatch(downloadShowfile(fullDevice("127.0.0.2", "Stage Left")));
        // The notice may come before the temporary folder is gone, so the wait covers both.
        ASSERT_TRUE(drive([&] { return !noticeTexts().empty() && !fs::exists(buffer); }));
        EXPECT_EQ(noticeTexts(),
                  std::vector<std::string>{"An error occured. Unable to download showfile: the "
                                           "device answered with an error (status " +
                                           code + ")"});
        EXPECT_NE(log.text().find("answered with an error: status " + code), std::string::npos)
            << log.text();
        // The failure belongs to the transfer; a line about saving would send whoever reads the
        // log to the wrong step.
        EXPECT_EQ(log.text().find("saving downloaded file"), std::string::npos) << log.text();
        EXPECT_TRUE(window.filePanels.saveCalls.empty());
        EXPECT_TRUE(window.dialogs.alerts.empty());
        EXPECT_EQ(store().state()->fileState, before->fileState);
        EXPECT_EQ(store().state()->slidesState, before->slidesState);
        EXPECT_EQ(store().state()->showState, before->showState);
    }
}

TEST_F(LumenoNetworkTest, AnEntryClimbingOutOfTheDownloadWritesNothingOutside)
{
    const fs::path show = writeShowFile("Woods");
    const fs::path zip = scratch() / "evil.zip";
    // Two levels up from the buffer folder is the parent of the temporary folder, one of the
    // places searched below. The harmless second entry does not rescue the archive: it is refused
    // as a whole.
    writeZip(zip, {{"../../climbed.tavrel", readText(show)}, {"notes.txt", "hello"}});
    FakeDevice fake("127.0.0.2", logFile("stage"),
                    {"--download-file", QString::fromStdString(zip.string())});
    const fs::path chosen = scratch() / "chosen.tavrel";
    // An answer is ready in case the panel opens, so a wrong save would show up as a file.
    window.filePanels.queueSavePath(chosen.string());

    store().dispatch(downloadShowfile(fullDevice("127.0.0.2", "Stage Left")));
    ASSERT_TRUE(drive([&] { return !noticeTexts().empty(); }));
    EXPECT_EQ(noticeTexts(),
              std::vector<std::string>{"An error occurred. Unable to download showfile"});
    EXPECT_FALSE(fs::exists(chosen));
    EXPECT_TRUE(window.filePanels.saveCalls.empty()) << "refused before the save panel";
    const fs::path buffer =
        storage().getShowfileTempStorageDirectory() / "downloaded_showfile_buffer";
    // Looks where the entry could land: one and two levels above the buffer, in the scratch
    // folder, and in the working directory in case the path were taken relative to that.
    for (const fs::path &place :
         {buffer.parent_path(), buffer.parent_path().parent_path(), scratch(), fs::current_path()})
        EXPECT_FALSE(fs::exists(place / "climbed.tavrel")) << place;
}

TEST_F(LumenoNetworkTest, ADownloadIsStreamedToItsFileWithinItsLimit)
{
    const fs::path zip = scratch() / "big.zip";
    writeZip(zip, {{"Big.tavrel", std::string(4096, 'x')}});
    FakeDevice fake("127.0.0.2", logFile("stage"),
                    {"--download-file", QString::fromStdString(zip.string())});
    const auto size = static_cast<std::int64_t>(fs::file_size(zip));
    const fs::path target = scratch() / "received.zip";
    LumenoTransferLimits limits;
    // One byte less than the archive: the smallest excess must already be refused.
    limits.maxBytes = size - 1;
    auto outcome =
        start(downloadFromLumeno(lumenoUri("127.0.0.2", "/showfileDownload"), target, limits));
    ASSERT_TRUE(drive([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->error);
    EXPECT_THROW(std::rethrow_exception(outcome->error), LumenoRequestError);
    EXPECT_FALSE(fs::exists(target)) << "nothing of a refused download stays";

    // A limit equal to the size is enough, so the limit itself is still allowed. The same target
    // is used again, which works because the refused download left no file.
    limits.maxBytes = size;
    auto whole =
        start(downloadFromLumeno(lumenoUri("127.0.0.2", "/showfileDownload"), target, limits));
    ASSERT_TRUE(drive([&] { return whole->done; }));
    ASSERT_FALSE(whole->error);
    // The transfer's result is the number of bytes received.
    EXPECT_EQ(*whole->value, size);
    EXPECT_EQ(readText(target), readText(zip));
}

// Every file below the folder, with its size.
std::map<fs::path, std::uintmax_t> filesBelow(const fs::path &folder)
{
    std::map<fs::path, std::uintmax_t> files;
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        // Folders are left out, so an empty one goes unnoticed in a comparison; the test below
        // checks the buffer folder separately.
        if (entry.is_regular_file())
            files[entry.path()] = entry.file_size();
    }
    return files;
}

TEST_F(LumenoNetworkTest, AHostileDownloadFailsBeforeTheSavePanelAndLeavesNothingBehind)
{
    // Set before anything else because the store has to be rebuilt for it. At 2 s the trickled
    // download, with a byte every 20 ms, never counts as silent and must fail for its slow
    // progress instead.
    inactivity = 2s;
    restart();
    DeviceDownloadOptions options;
    // In 300 ms the trickling device sends about 15 bytes, far from the 65536 the log message asks
    // for.
    options.progressWindow = 300ms;
    options.maxBytes = 1 << 20;
    const fs::path show = writeShowFile("Woods");
    const fs::path showZip = scratch() / "show.zip";
    writeZip(showZip, {{"Into the Woods.tavrel", readText(show)}});
    // Inflates to twice the download limit from a few KiB.
    const fs::path bomb = scratch() / "bomb.zip";
    // The archive is well under the 1 MiB limit and passes as a download; its 2 MiB of zeros,
    // 2097152 bytes against 1048576, must be caught while unpacking.
    writeZip(bomb, {{"Bomb.tavrel", std::string(2 << 20, '\0')}});
    const fs::path notAShow = scratch() / "not-a-show.zip";
    // A sound archive with the right file ending but no show inside, so only a look at the content
    // can refuse it.
    writeZip(notAShow, {{"Woods.tavrel", "these are not the woods"}});

    // The two notices differ by a single letter and stand for different stages: this one for a
    // transfer that broke off, the next for a complete download that was not accepted. They must
    // not be merged.
    const std::string transferFailed = "An error occured. Unable to download showfile";
    const std::string notTaken = "An error occurred. Unable to download showfile";
    struct Case
    {
        std::string name;
        QStringList flags;
        std::string notice;
        std::string logged;
    };
    const auto file = [](const fs::path &zip) { return QString::fromStdString(zip.string()); };
    // The endless body declares no length, so its limit can only be enforced by counting what
    // arrives. The short one declares the full archive and stops after 150 bytes, so it needs an
    // archive longer than that.
    const std::vector<Case> cases{
        {"endless", {"--download-mode", "endless"}, transferFailed, "larger than 1048576 bytes"},
        {"trickle", {"--download-mode", "trickle"}, transferFailed, "less than 65536 bytes moved"},
        {"short",
         {"--download-mode", "short", "--download-file", file(showZip)},
         transferFailed,
         "ended after 150 of its"},
        {"bomb", {"--download-file", file(bomb)}, notTaken, "unpacks to more than 1048576"},
        {"not a show",
         {"--download-file", file(notAShow)},
         notTaken,
         "Error occured when saving downloaded file to disk."},
    };
    const fs::path temp = storage().getShowfileTempStorageDirectory();
    // Taken once before the loop, so anything left over by one case also shows in the cases after
    // it.
    const auto tempBefore = filesBelow(temp);
    const AppStatePtr before = store().state();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window.notices.shown.clear();
        FakeDevice fake("127.0.0.2", logFile(c.name), c.flags);
        // With a path waiting, a save panel opened by mistake would be answered and the show
        // written, which the checks below would see.
        window.filePanels.queueSavePath((scratch() / "chosen.tavrel").string());
        LogTail log;
        store().dispatch(downloadShowfile(fullDevice("127.0.0.2", "Stage Left"), options));
        ASSERT_TRUE(drive([&] { return !noticeTexts().empty(); }, 10ms));
        EXPECT_EQ(noticeTexts(), std::vector<std::string>{c.notice});
        // The notices are shared between cases; the log line tells whether each failed for its own
        // reason.
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        EXPECT_TRUE(window.filePanels.saveCalls.empty());
        EXPECT_FALSE(fs::exists(scratch() / "chosen.tavrel"));
        // The download's folder is freed on a worker as the action ends.
        EXPECT_TRUE(drive([&] { return !fs::exists(temp / "downloaded_showfile_buffer"); }, 10ms));
        EXPECT_EQ(filesBelow(temp), tempBefore) << "nothing stays in the temporary folder";
        EXPECT_EQ(store().state()->slidesState, before->slidesState) << "the open show is kept";
        EXPECT_EQ(store().state()->fileState, before->fileState);
        window.filePanels.saveCalls.clear();
    }
}

TEST_F(LumenoNetworkTest, TheShowFileOfADownloadIsWrittenUnderABusyDialogAndTheBufferEmptied)
{
    const fs::path show = writeShowFile("Woods");
    const std::string bytes = readText(show);
    const fs::path zip = scratch() / "junk.zip";
    std::vector<std::pair<std::string, std::string>> entries;
    // Four entries of 8 MiB of zeros, 32 MiB in all, compress to a small download but unpack to a
    // lot. The show comes last, so it has to be found among other entries.
    for (int i = 0; i < 4; ++i)
        entries.emplace_back("junk-" + std::to_string(i) + ".bin", std::string(8 << 20, '\0'));
    entries.emplace_back("Into the Woods.tavrel", bytes);
    writeZip(zip, entries);
    FakeDevice fake("127.0.0.2", logFile("stage"),
                    {"--download-file", QString::fromStdString(zip.string())});
    const fs::path chosen = scratch() / "Woods.tavrel";
    window.filePanels.queueSavePath(chosen.string());
    const fs::path buffer =
        storage().getShowfileTempStorageDirectory() / "downloaded_showfile_buffer";
    // Not now: the show is saved but not opened, so the test ends at the question.
    window.dialogs.queueAlertAnswer(0);

    store().dispatch(downloadShowfile(fullDevice("127.0.0.2", "Stage Left")));
    ASSERT_TRUE(drive([&] { return window.dialogs.alerts.size() == 1; }));
    EXPECT_EQ(readText(chosen), bytes);
    // The alert is already up at this point, so the order is proven: cleaning does not wait for
    // the user's answer.
    EXPECT_FALSE(fs::exists(buffer)) << "the buffer is emptied before the question";
    // Preparing, downloading and saving each have a dialog of their own; the third is the one this
    // test is about.
    ASSERT_EQ(window.waitingDialogs.records->size(), 3u);
    EXPECT_EQ(window.waitingDialogs.record(2).message, "Saving showfile...");
    EXPECT_TRUE(noticeTexts().empty());
}

TEST_F(LumenoNetworkTest, QuittingDuringADownloadLeavesNothingAndTheNextStartSweepsLeftovers)
{
    // One MiB at a byte every 20 ms takes hours, so the download is certainly still running when
    // the store goes.
    FakeDevice fake("127.0.0.2", logFile("stage"), {"--download-mode", "trickle"});
    const fs::path buffer =
        storage().getShowfileTempStorageDirectory() / "downloaded_showfile_buffer";
    const fs::path partial = buffer / "download.zip";
    store().dispatch(downloadShowfile(fullDevice("127.0.0.2", "Stage Left")));
    // Both are needed: the file shows that writing has begun in the buffer, the log that the
    // device has been asked for the show.
    ASSERT_TRUE(
        drive([&] { return fs::exists(partial) && fake.logged("GET /showfileDownload"); }, 10ms));

    // The program quits: the store goes with the download still waiting.
    TearDown();
    EXPECT_FALSE(fs::exists(buffer)) << "the partial download is gone with the program";
    // Brings the fixture back, because the rest of the test needs its storage and the framework
    // will call TearDown() once more.
    SetUp();

    // A run that ended without cleaning up (killed) left a partial download.
    fs::create_directories(buffer);
    {
        std::ofstream left(partial, std::ios::binary);
        left << std::string(1 << 20, 'z');
    }
    // Called directly, in place of a program start, and waited for, since the removal is not done
    // when the call returns.
    EXPECT_TRUE(awaitFuture(removeDownloadLeftovers(storage())));
    EXPECT_FALSE(fs::exists(buffer));
    // Only the leftovers go; the temporary folder itself must stay for later use.
    EXPECT_TRUE(fs::exists(storage().getShowfileTempStorageDirectory()));
}

// A tmpfs of a few pages mounted on the folder, filled to its last byte (the namespace lets
// the test mount); unmounted when it goes.
class FullDisk final
{
public:
    // A constructor cannot report a failed mount to the test, so it is only remembered here and
    // the test must ask mounted() before relying on the disk being full.
    explicit FullDisk(const fs::path &folder) : m_folder(folder)
    {
        fs::create_directories(folder);
        m_mounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
        // Essential: without the mount the loop below would write into the ordinary folder and
        // fill the real disk.
        if (!m_mounted)
            return;
        std::ofstream filler(folder / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        // Each 4096-byte block is flushed, so the lack of space shows as a failed stream and ends
        // the loop. Of the 64 KiB, at most 16 such blocks fit.
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
        }
    }
    ~FullDisk()
    {
        // The lazy unmount also succeeds while a file on the disk is still open, so the scratch
        // folder is not left with a mount in it.
        if (m_mounted)
            umount2(m_folder.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;
    bool mounted() const { return m_mounted; }

private:
    fs::path m_folder;
    bool m_mounted = false;
};

TEST_F(LumenoNetworkTest, AShowThatCannotBeSavedWhereChosenSaysWhereAndWhy)
{
    const fs::path show = writeShowFile("Woods");
    const fs::path zip = scratch() / "download.zip";
    writeZip(zip, {{"Into the Woods.tavrel", readText(show)}});
    FakeDevice fake("127.0.0.2", logFile("stage"),
                    {"--download-file", QString::fromStdString(zip.string())});
    // The full disk lies inside the scratch folder, while the download's buffer is elsewhere.
    // Receiving and unpacking therefore succeed and only the final save runs out of space.
    const fs::path disk = scratch() / "usb-stick";
    FullDisk full(disk);
    ASSERT_TRUE(full.mounted()) << "the test's namespace lets it mount a tmpfs";
    const fs::path chosen = disk / "Woods.tavrel";
    window.filePanels.queueSavePath(chosen.string());
    LogTail log;
    store().dispatch(downloadShowfile(fullDevice("127.0.0.2", "Stage Left")));
    ASSERT_TRUE(drive([&] { return !noticeTexts().empty(); }))
        << "saved as " << (fs::exists(chosen) ? fs::file_size(chosen) : 0) << " bytes";
    // The notice joins the chosen path with the system's own text for the error, so the user
    // learns both the place and the reason.
    EXPECT_EQ(noticeTexts(),
              std::vector<std::string>{"The showfile could not be saved to " + chosen.string() +
                                       ": No space left on device"});
    EXPECT_NE(log.text().find("Error occured when saving downloaded file to disk."),
              std::string::npos);
    // A failed save must not leave an empty or cut-off file that looks like a show.
    EXPECT_FALSE(fs::exists(chosen));
    EXPECT_TRUE(window.dialogs.alerts.empty()) << "nothing saved is offered for opening";
}

TEST_F(LumenoNetworkTest, TheDaemonGoingAwayDuringASearchEndsItAndSaysWhy)
{
    Device stage = addDevice("Stage Left", "127.0.0.2");
    startSearch();
    // The daemon must have been in use before it is stopped; otherwise this would only repeat the
    // case of a search that never got going.
    ASSERT_TRUE(waitReal([&] { return deviceIs("127.0.0.2", LumenoConnectivityState::partial); }));
    QProcess stop;
    // Stops the daemon for good: nothing here starts it again, so tests that need it must run
    // before this one.
    stop.start("avahi-daemon", {"--kill"});
    ASSERT_TRUE(stop.waitForFinished(10000));
    ASSERT_EQ(stop.exitCode(), 0) << stop.readAllStandardError().toStdString();
    // The fixture's clock is never advanced here, so the 30 s limit cannot be what ends the
    // search.
    EXPECT_TRUE(waitReal([&] { return !state().connectedLumenosState->isSearching; }, 3000))
        << "the search waited for its time limit";
    EXPECT_EQ(noticeTexts(), std::vector<std::string>{kDiscoveryUnavailableNotice});
    // Losing the daemon is not the same as losing the devices, so the list is not emptied.
    EXPECT_TRUE(device("127.0.0.2")) << "what was found stays listed";
}

TEST_F(LumenoNetworkTest, WithoutDnsSdTheSearchEndsAtOnceAndSaysWhy)
{
    // The test does not stop the daemon itself. It has to run where none is up, as is the case
    // after the test above.
    startSearch();
    ASSERT_TRUE(waitReal([&] { return !state().connectedLumenosState->isSearching; }, 3000))
        << "the search waited for its time limit";
    // The same notice as when the daemon goes away in mid-search, shown exactly once.
    EXPECT_EQ(noticeTexts(), std::vector<std::string>{kDiscoveryUnavailableNotice});
}

} // namespace
} // namespace tavrel::testing
