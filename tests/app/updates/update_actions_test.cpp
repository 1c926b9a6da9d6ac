/*
 * Runs the update actions against a real store and compares the notices they show, in order, with
 * what each situation calls for. A test puts a manifest and package on the local server or
 * straight into the scratch update folder, builds a store and manager for a chosen running
 * version, then starts a check. Dispatched actions go on in the background and are waited for,
 * while those handed to runToEnd have finished when it returns. Scripted notices stand in for the
 * user, who can press an action or let a notice run out. Asynchronous failures land in the errors
 * list.
 */
#include "app/effects/app_store.h"
#include "app/effects/updates/update_actions.h"
#include "app/effects/updates/update_notices.h"
#include "support/fake_clock.h"
#include "support/scripted_services.h"
#include "update_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrel::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char *kActionsPackage = "tavrel-orvant_1_10_0.deb";

class UpdateActionsTest : public ::testing::Test
{
protected:
    // A store on the scripted notices; with a manager, the actions use it.
    void makeStore(UpdateManager *updates)
    {
        AppStoreServices services;
        services.clock = &clock;
        services.notices = &notices;
        services.updateManager = updates;
        // Each entry has the form "name: text", which lets a test tell which action failed as well
        // as why.
        services.onAsyncError = [this](std::string_view name, std::exception_ptr error) {
            errors.emplace_back(std::string(name) + ": " + describeException(error));
        };
        store = makeAppStore(std::move(services)).store;
    }
    // Builds the manager first and passes it to the other overload. The inactivity limits are
    // copied into the options here, so a test that wants shorter ones must set them before this
    // call.
    void makeStore(const std::string &version, const std::string &address)
    {
        UpdateManagerOptions options = scratch.optionsFor(address);
        options.inactivity = inactivity;
        manager = std::make_unique<UpdateManager>(version, options);
        makeStore(manager.get());
    }
    void publish()
    {
        server.putFile(kActionsPackage, package);
        // The checksum is published in upper case while sha256Hex feeds it unchanged elsewhere, so
        // a check that minded letter case would turn down a good package.
        server.putFile("linux.json",
                       QByteArray::fromStdString(
                           manifestJson("1.10.0", upperCase(sha256Hex(package)), kActionsPackage)));
    }
    // Gives the position of the first notice with this text. A repeated notice is therefore not
    // found separately; tests that expect one count the notices instead.
    std::optional<std::size_t> noticeIndex(const std::string &message) const
    {
        for (std::size_t i = 0; i < notices.shown.size(); ++i)
            if (notices.shown[i].notice.message == message)
                return i;
        return std::nullopt;
    }
    // Returns at once if the notice is already in the list, so it cannot be used to wait for a
    // second showing of the same text.
    bool waitForNotice(const std::string &message)
    {
        return waitUntil([&] { return noticeIndex(message).has_value(); },
                         std::chrono::seconds(30));
    }

    FakeClock clock;
    // Built from the clock, which must therefore be declared before it.
    ScriptedNotices notices{clock};
    UpdateScratch scratch;
    UpdateTestServer server;
    QByteArray package = packageBytes("1.10.0");
    TransferInactivityLimits inactivity;
    std::unique_ptr<UpdateManager> manager;
    std::unique_ptr<Store> store;
    std::vector<std::string> errors;
};

// Follows one update from the delayed check to the installer: 1.9.3 is running and the server has
// 1.10.0.
TEST_F(UpdateActionsTest, ASilentCheckDownloadsOffersAndInstallsTheUpdate)
{
    publish();
    makeStore("1.9.3", server.baseAddress());
    store->dispatch(checkForUpdates(5s, false));
    clock.advance(4900ms);
    EXPECT_EQ(server.requestCount("linux.json"), 0);
    clock.advance(100ms);

    ASSERT_TRUE(waitForNotice(kUpdateReadyMessage));
    EXPECT_THAT(notices.messages(), ElementsAre(kUpdateDownloadingMessage, kUpdateReadyMessage));
    const Notice &ready = notices.shown[1].notice;
    EXPECT_EQ(ready.kind, NoticeKind::updateReady);
    EXPECT_EQ(ready.duration, 10s);
    ASSERT_TRUE(ready.action);
    EXPECT_EQ(ready.action->label, "Install");

    // Index 1 is the ready notice; index 0 is the downloading one, which came first.
    notices.pressAction(1);
    const fs::path packagePath = scratch.updateDirectory() / kActionsPackage;
    EXPECT_EQ(scratch.launcherArguments(), std::vector<std::string>{packagePath.string()});
    // The installed version is left behind for the next start, which compares it with its own to
    // know that it was just updated.
    EXPECT_EQ(readFile(scratch.statusFile()), QByteArray("1.10.0"));
    EXPECT_THAT(errors, IsEmpty());
}

// Lays out by hand what an installed update leaves: package, manifest and a status file that names
// the version now running.
TEST_F(UpdateActionsTest, TheStartAfterTheUpdateReportsItAndEmptiesTheUpdateFolder)
{
    writeFile(scratch.updateDirectory() / kActionsPackage, package);
    writeFile(scratch.updateDirectory() / "tavrel-orvant_1_10_0.json", "{}");
    writeFile(scratch.statusFile(), "1.10.0");
    makeStore("1.10.0", server.baseAddress());
    ASSERT_TRUE(manager->didJustUpdate());

    int changeLogOpened = 0;
    store->dispatch(notifyApplicationJustUpdated([&] { ++changeLogOpened; }));
    // The cleanup goes on after dispatch returns, so the folder is polled until it is empty.
    ASSERT_TRUE(waitUntil([&] { return fileNames(scratch.updateDirectory()).empty(); }));
    ASSERT_THAT(notices.messages(), ElementsAre("Tavrel Orvant has been updated"));
    const Notice &updated = notices.shown[0].notice;
    EXPECT_EQ(updated.kind, NoticeKind::updated);
    EXPECT_EQ(updated.duration, 8s);
    ASSERT_TRUE(updated.action);
    EXPECT_EQ(updated.action->label, "View Changes");
    notices.pressAction(0);
    EXPECT_EQ(changeLogOpened, 1);
    // The same manager answered true at the start of this test, so the answer is not fixed when
    // the manager is built.
    EXPECT_FALSE(manager->didJustUpdate());
}

TEST_F(UpdateActionsTest, AManualCheckTellsWhatItFound)
{
    struct Case
    {
        const char *what;
        bool serverUp;
        std::string version;
        bool notifyUser;
        std::vector<std::string> messages;
    };
    // Once is enough for all cases: the server keeps offering 1.10.0 and only the running version
    // or the address changes.
    publish();
    const std::string offline = closedServerAddress();
    for (const Case &c : {
             Case{"offline",
                  false,
                  "1.9.3",
                  true,
                  {kCheckingForUpdatesMessage, kUpdateServerUnreachableMessage}},
             Case{"ahead of the server",
                  true,
                  "1.11.0",
                  true,
                  {kCheckingForUpdatesMessage, kUpdateServerUnreachableMessage}},
             Case{"up to date",
                  true,
                  "1.10.0",
                  true,
                  {kCheckingForUpdatesMessage, kUpToDateMessage}},
             Case{"silent and offline", false, "1.9.3", false, {}},
             Case{"silent and up to date", true, "1.10.0", false, {}},
         }) {
        SCOPED_TRACE(c.what);
        // Notices from the previous case would otherwise be compared with this one's.
        notices.shown.clear();
        LogProbe log;
        makeStore(c.version, c.serverUp ? server.baseAddress() : offline);
        // Run directly instead of dispatched, so the check is over when this line returns. The
        // silent cases need that: with a check still running, an empty list would prove nothing.
        runToEnd(checkForUpdates(0ms, c.notifyUser).run(*store));
        EXPECT_EQ(notices.messages(), c.messages);
        if (c.notifyUser) {
            // A silent case shows no notice at all, so there is no first element to look at.
            EXPECT_EQ(notices.shown[0].notice.kind, NoticeKind::updateChecking);
        }
        // True for three of the five cases: both offline ones and 1.11.0, which is ahead of the
        // published 1.10.0. The log line is expected even when the user is told nothing.
        const bool unknown = c.version == "1.11.0" || !c.serverUp;
        EXPECT_EQ(log.text().find("UpdateStatus.unknown returned from "
                                  "UpdateManager().checkForUpdate()") != std::string::npos,
                  unknown);
    }
    EXPECT_THAT(errors, IsEmpty());
}

// Each case spoils one answer of an otherwise good server, in the manifest or in the package. A
// bad manifest ends before any download notice, a bad package after it.
TEST_F(UpdateActionsTest, AMisbehavingServerEndsWithANoticeAndLeavesNothing)
{
    // A different loopback address makes this a different host for the redirects; its request
    // counts show whether one was followed.
    UpdateTestServer otherHost("127.0.0.2");
    const QByteArray manifest =
        QByteArray::fromStdString(manifestJson("1.10.0", sha256Hex(package), kActionsPackage));
    QByteArray tampered = package;
    // One byte changes and the length stays the same, so the size cannot give it away; the
    // checksum has to.
    tampered[5] = '!';
    const std::vector<std::string> unreachable = {kCheckingForUpdatesMessage,
                                                  kUpdateServerUnreachableMessage};
    // Silence covers the check alone: once a download has begun, its start and its failure are
    // shown even if the user did not ask.
    const std::vector<std::string> failedSilently = {kUpdateDownloadingMessage,
                                                     kUpdateDownloadFailedMessage};
    const std::vector<std::string> failedAsked = {
        kCheckingForUpdatesMessage, kUpdateDownloadingMessage, kUpdateDownloadFailedMessage};
    struct Case
    {
        const char *what;
        bool notifyUser;
        std::function<void()> serve;
        std::vector<std::string> messages;
    };
    for (const Case &c : std::vector<Case>{
             {"endless manifest, asked", true,
              [&] { server.putGenerated("linux.json", GeneratedBody::endless(manifest)); },
              unreachable},
             // A silent check that finds nothing says nothing.
             {"endless manifest, silent",
              false,
              [&] { server.putGenerated("linux.json", GeneratedBody::endless(manifest)); },
              {}},
             {"manifest from another host, asked", true,
              [&] { server.putRedirect("linux.json", otherHost.baseAddress() + "/linux.json"); },
              unreachable},
             {"endless package, asked", true,
              [&] { server.putGenerated(kActionsPackage, GeneratedBody::endless(package)); },
              failedAsked},
             {"endless package, silent", false,
              [&] { server.putGenerated(kActionsPackage, GeneratedBody::endless(package)); },
              failedSilently},
             {"package from another host, silent", false,
              [&] {
                  server.putRedirect(kActionsPackage,
                                     otherHost.baseAddress() + "/" + kActionsPackage);
              },
              failedSilently},
             {"bad checksum, silent", false, [&] { server.putFile(kActionsPackage, tampered); },
              failedSilently},
         }) {
        SCOPED_TRACE(c.what);
        // Both good files are put back each round, because the case before replaced one of them.
        // The case's own answer has to come after, or it would be overwritten.
        server.putFile("linux.json", manifest);
        server.putFile(kActionsPackage, package);
        c.serve();
        notices.shown.clear();
        makeStore("1.9.3", server.baseAddress());
        // Holds the state from before the check, to show that a failed update leaves the show
        // untouched.
        const AppStatePtr before = store->state();
        runToEnd(checkForUpdates(0ms, c.notifyUser).run(*store));
        EXPECT_EQ(notices.messages(), c.messages);
        if (!c.messages.empty()) {
            EXPECT_EQ(notices.shown.back().notice.kind, NoticeKind::error);
        }
        EXPECT_EQ(store->state()->showState, before->showState);
        // Holds for the endless and tampered packages too, where bytes did arrive: neither a
        // partial file nor a manifest may stay.
        EXPECT_THAT(fileNames(scratch.updateDirectory()), IsEmpty());
    }
    EXPECT_EQ(otherHost.requestCount("linux.json") + otherHost.requestCount(kActionsPackage), 0);
    EXPECT_THAT(errors, IsEmpty());
}

// Covers two ways for a download to stall: no more bytes at all, and bytes that keep coming but
// far too slowly.
TEST_F(UpdateActionsTest, ADownloadThatStallsEndsWithTheFailedDownloadNotice)
{
    // Shortened so the test ends quickly, and set before makeStore, which copies them into the
    // manager's options.
    inactivity.silence = 300ms;
    inactivity.window = 600ms;
    GeneratedBody wholePackage = GeneratedBody::endless(package);
    // Turns the endless body into one of exactly the package's size with its length declared, so
    // pace is the only thing wrong with it.
    wholePackage.size = kPackageBytes;
    wholePackage.declaresLength = true;
    BodyPace halfThenNothing;
    halfThenNothing.stallAfter = kPackageBytes / 2;
    BodyPace trickle;
    // A piece every 20 ms never leaves a 300 ms silence, so the window limit has to end this one.
    // At most about 30 pieces of 512 bytes, some 15 KB, fit into its 600 ms.
    trickle.pause = 20ms;
    trickle.pieceBytes = 512;
    struct Case
    {
        const char *what;
        bool notifyUser;
        BodyPace pace;
        std::vector<std::string> messages;
    };
    for (const Case &c : std::vector<Case>{
             {"half, then silent; silent check",
              false,
              halfThenNothing,
              {kUpdateDownloadingMessage, kUpdateDownloadFailedMessage}},
             {"trickled; asked",
              true,
              trickle,
              {kCheckingForUpdatesMessage, kUpdateDownloadingMessage,
               kUpdateDownloadFailedMessage}},
         }) {
        SCOPED_TRACE(c.what);
        publish();
        // Replaces the whole package that publish has just put there, so it must come second.
        server.putGenerated(kActionsPackage, wholePackage, c.pace);
        notices.shown.clear();
        makeStore("1.9.3", server.baseAddress());
        runToEnd(checkForUpdates(0ms, c.notifyUser).run(*store));
        EXPECT_EQ(notices.messages(), c.messages);
        EXPECT_EQ(notices.shown.back().notice.kind, NoticeKind::error);
        EXPECT_THAT(fileNames(scratch.updateDirectory()), IsEmpty());
    }
    EXPECT_THAT(errors, IsEmpty());
}

// Two checks share one download: the second says what it is doing, but the outcome is reported
// once.
TEST_F(UpdateActionsTest, ACheckWhileTheDownloadRunsLeavesTheReportToThatDownload)
{
    publish();
    // Holding the package body keeps the first download open for as long as the second check
    // needs.
    server.holdBodies(kActionsPackage);
    makeStore("1.9.3", server.baseAddress());
    store->dispatch(checkForUpdates(0ms, false));
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    store->dispatch(checkForUpdates(0ms, true));
    // Three notices by now: downloading from the silent check, then checking and downloading from
    // the asked one.
    ASSERT_TRUE(waitUntil([&] { return notices.shown.size() == 3; }));

    server.releaseHeldBodies();
    ASSERT_TRUE(waitForNotice(kUpdateReadyMessage));
    // A report from both checks would give a fifth notice, a second ready one.
    EXPECT_THAT(notices.messages(),
                ElementsAre(kUpdateDownloadingMessage, kCheckingForUpdatesMessage,
                            kUpdateDownloadingMessage, kUpdateReadyMessage));
    EXPECT_EQ(server.requestCount(kActionsPackage), 1);
    EXPECT_THAT(errors, IsEmpty());
}

// The manifest shares the package's base name, which is how a package on disk is matched with its
// version and checksum.
TEST_F(UpdateActionsTest, OfflineAVerifiedPackageOnDiskIsOfferedUntilItIsInstalled)
{
    writeFile(scratch.updateDirectory() / kActionsPackage, package);
    writeFile(
        scratch.updateDirectory() / "tavrel-orvant_1_10_0.json",
        QByteArray::fromStdString(manifestJson("1.10.0", sha256Hex(package), kActionsPackage)));
    makeStore("1.9.3", closedServerAddress());

    store->dispatch(checkForUpdates(0ms, true));
    ASSERT_TRUE(waitForNotice(kUpdateReadyMessage));
    EXPECT_THAT(notices.messages(), ElementsAre(kCheckingForUpdatesMessage, kUpdateReadyMessage));
    // Letting it run out installs nothing; the next check offers it again.
    notices.runOut(1);
    store->dispatch(checkForUpdates(0ms, false));
    // Counted because the earlier ready notice would satisfy waitForNotice at once. The three are
    // checking, ready and ready again.
    ASSERT_TRUE(waitUntil([&] { return notices.shown.size() == 3; }, std::chrono::seconds(30)));
    EXPECT_EQ(notices.shown[2].notice.message, kUpdateReadyMessage);
    EXPECT_FALSE(fs::exists(scratch.launcherRecord()));
    EXPECT_FALSE(fs::exists(scratch.statusFile()));
}

TEST_F(UpdateActionsTest, AnInstallerThatCannotStartIsLoggedNotRaised)
{
    writeFile(scratch.updateDirectory() / kActionsPackage, package);
    writeFile(
        scratch.updateDirectory() / "tavrel-orvant_1_10_0.json",
        QByteArray::fromStdString(manifestJson("1.10.0", sha256Hex(package), kActionsPackage)));
    // Options are made here because the overload taking a version and address offers no way to
    // change the launcher.
    UpdateManagerOptions options = scratch.optionsFor(closedServerAddress());
    options.launcher = (scratch.updateDirectory() / "no-such-launcher").string();
    manager = std::make_unique<UpdateManager>("1.9.3", options);
    makeStore(manager.get());

    LogProbe log;
    store->dispatch(checkForUpdates(0ms, false));
    ASSERT_TRUE(waitForNotice(kUpdateReadyMessage));
    // The ready notice is the first one here: the check is silent and the package is already on
    // disk, so neither checking nor downloading was announced.
    notices.pressAction(0);
    ASSERT_TRUE(waitUntil([&] {
        return log.text().find("The update installer was not started.") != std::string::npos;
    }));
    EXPECT_THAT(log.text(), HasSubstr("The installer could not be started with"));
    // The failure stays in the log and does not reach the store's error handler.
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(UpdateActionsTest, TheReadyNoticeIsFalseWithoutANoticeHost)
{
    AppStoreServices services;
    services.clock = &clock;
    store = makeAppStore(std::move(services)).store;
    auto outcome = startRun(showUpdateReadySnackbar(*store));
    // Done without any event processing in between: with no notice host there is nothing to wait
    // for.
    EXPECT_TRUE(outcome->done);
    EXPECT_EQ(outcome->value, false);
}

TEST_F(UpdateActionsTest, ActionsBeforeTheManagerExistsFail)
{
    makeStore(nullptr);
    store->dispatch(checkForUpdates(0ms, true));
    ASSERT_TRUE(waitUntil([&] { return !errors.empty(); }));
    // The prefix is the action's name as given to onAsyncError; the rest is the text thrown when
    // no global instance exists, which is where a null manager leads.
    EXPECT_THAT(errors, ElementsAre("checkForUpdates: Ensure UpdateManagger.initialize() has been "
                                    "called before accessing the instance property"));
    // The checking notice came first.
    EXPECT_THAT(notices.messages(), ElementsAre(kCheckingForUpdatesMessage));
}

} // namespace
} // namespace tavrel::testing
