/*
 * Runs the update manager against local servers that send too much, stall, trickle or redirect,
 * and expects a failed check to end as unknown and a failed download to leave no package. A
 * download needs an earlier successful check, so the download cases serve a good manifest first
 * and only then set up the bad package answer. A log probe made just before the step under test
 * supplies the reason for the refusal. The last test compares origins directly, without any
 * server.
 */
#include "app/updates/update_manager.h"
#include "app/updates/update_transfer.h"
#include "support/file_size_limit.h"
#include "update_test_support.h"

#include <QHostAddress>
#include <QTcpServer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace tavrel::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char *kMisbehavingPackage = "tavrel-orvant_1_10_0.deb";
// 4 * 1024 * 1024 = 4194304 bytes, the number the log has to quote when the cap is what stops a
// download.
constexpr std::int64_t kTestPackageCap = 4 * 1024 * 1024;

// An update server that sends too much, too long, or points elsewhere: each ends the check or
// the download at once, with the reason in the log and nothing left in the update folder.
class MisbehavingUpdateServerTest : public ::testing::Test
{
protected:
    // Gives a new manager at version 1.9.3, so nothing found by an earlier check carries over. The
    // published 1.10.0 is newer only when the parts are compared as numbers; as text it would sort
    // before 1.9.3.
    std::unique_ptr<UpdateManager> onServer()
    {
        UpdateManagerOptions options = scratch.optionsFor(server.baseAddress());
        options.packageByteCap = kTestPackageCap;
        return std::make_unique<UpdateManager>("1.9.3", options);
    }
    // An empty checksum stands for the real hash of the package, so that a refused download is not
    // down to a wrong hash.
    std::string manifest(std::int64_t downloadSize = kPackageBytes,
                         const std::string &checksum = {}) const
    {
        return manifestJson("1.10.0", checksum.empty() ? sha256Hex(package) : checksum,
                            kMisbehavingPackage, downloadSize);
    }
    // A manager whose check found the published 1.10.0.
    std::unique_ptr<UpdateManager> afterCheck(std::int64_t downloadSize = kPackageBytes)
    {
        // Putting the manifest here also replaces whatever an earlier case served under that name,
        // such as a redirect.
        server.putFile("linux.json", QByteArray::fromStdString(manifest(downloadSize)));
        auto manager = onServer();
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_EQ(runToEnd(manager->checkForUpdates()).status, UpdateStatus::readyToDownload);
        return manager;
    }
    void expectNothingLeft() const
    {
        // ElementsAre without arguments matches only an empty list, so a partly written file fails
        // the test too.
        EXPECT_THAT(fileNames(scratch.updateDirectory()), ElementsAre());
    }

    UpdateScratch scratch;
    UpdateTestServer server;
    QByteArray package = packageBytes("1.10.0");
};

TEST_F(MisbehavingUpdateServerTest, AManifestBeyondOneMebibyteIsRefused)
{
    // Each oversized body begins with a valid manifest, so its size is the reason to refuse it,
    // not its content.
    const QByteArray valid = QByteArray::fromStdString(manifest());
    struct Case
    {
        const char *what;
        GeneratedBody body;
        const char *logged;
    };
    // A length in the headers lets the manager refuse at once with "announced"; without one it has
    // to count the bytes as they come, and the log says "sent more".
    for (const Case &c : {
             Case{"endless, no length", {valid, GeneratedBody::kEndless, false, {}}, "sent more"},
             Case{"400 MB, with its length", {valid, 400'000'000, true, {}}, "announced 400000000"},
             Case{"2 MiB, no length", {valid, 2 << 20, false, {}}, "sent more"},
         }) {
        SCOPED_TRACE(c.what);
        server.putGenerated("linux.json", c.body);
        LogProbe log;
        auto manager = onServer();
        EXPECT_EQ(runToEnd(manager->checkForUpdates()).status, UpdateStatus::unknown);
        EXPECT_FALSE(manager->lastManifest());
        EXPECT_THAT(log.text(), HasSubstr("Unable to fetch Update Manifest"));
        EXPECT_THAT(log.text(), HasSubstr(c.logged));
        // The limit is 1048576 bytes, and the smallest body above, 2 << 20 = 2097152, is twice
        // that.
        EXPECT_THAT(log.text(), HasSubstr("more than the 1048576"));
    }
    // Padding up to the limit itself is still a manifest.
    server.putGenerated("linux.json", {valid, kUpdateManifestByteLimit, true, {}});
    // A body of exactly the limit is accepted, so the limit is inclusive.
    EXPECT_EQ(runToEnd(onServer()->checkForUpdates()).status, UpdateStatus::readyToDownload);
    expectNothingLeft();
}

TEST_F(MisbehavingUpdateServerTest, APackageBeyondItsDeclaredSizeOrTheCapIsRefused)
{
    struct Case
    {
        const char *what;
        std::int64_t downloadSize;
        GeneratedBody body;
        const char *logged;
    };
    const std::int64_t declared = kPackageBytes;
    // The declared size, 307200, is the limit where the manifest gives one, so 307201 bytes is
    // already too many. With a declared size of 0 the cap of 4194304 applies instead. The
    // cut-short body announces exactly the declared size, so no size rule is broken and only the
    // general error text is expected.
    for (const Case &c : {
             Case{"endless, no length",
                  declared,
                  {package, GeneratedBody::kEndless, false, {}},
                  "sent more than the 307200 bytes accepted"},
             Case{"a length beyond the declared size",
                  declared,
                  {package, declared + 1, true, {}},
                  "announced 307201 bytes, more than the 307200 accepted"},
             Case{"one byte too many, no length",
                  declared,
                  {package, declared + 1, false, {}},
                  "sent more than the 307200 bytes accepted"},
             Case{"no declared size, endless",
                  0,
                  {package, GeneratedBody::kEndless, false, {}},
                  "sent more than the 4194304 bytes accepted"},
             Case{"cut short", declared, {package, declared, true, 100'000}, "whilst downloading"},
         }) {
        SCOPED_TRACE(c.what);
        // The check has to succeed before the bad body is put in place, and the probe starts after
        // it so that it covers the download alone.
        auto manager = afterCheck(c.downloadSize);
        server.putGenerated(kMisbehavingPackage, c.body);
        LogProbe log;
        const DownloadResult download = runToEnd(manager->downloadUpdate());
        EXPECT_FALSE(download.success);
        EXPECT_FALSE(manager->updatePackagePath());
        EXPECT_THAT(log.text(), HasSubstr("Error occurred whilst downloading update file."));
        EXPECT_THAT(log.text(), HasSubstr(c.logged));
        expectNothingLeft();
    }

    // A manifest that declares more than the cap is not downloaded at all.
    auto manager = afterCheck(kTestPackageCap + 1);
    // The package served here is a good one, so only the size declared in the manifest, 4194304 +
    // 1 = 4194305, can cause the refusal.
    server.putFile(kMisbehavingPackage, package);
    // The cases above already requested this file from the same server, so the count is compared
    // with its value now and not with zero.
    const int requestsBefore = server.requestCount(kMisbehavingPackage);
    LogProbe log;
    EXPECT_FALSE(runToEnd(manager->downloadUpdate()).success);
    EXPECT_THAT(log.text(), HasSubstr("declares 4194305 bytes, more than the 4194304 accepted"));
    EXPECT_EQ(server.requestCount(kMisbehavingPackage), requestsBefore);
    expectNothingLeft();
}

TEST_F(MisbehavingUpdateServerTest, ADiskThatRefusesThePackageEndsTheDownloadAndLeavesNothing)
{
    // The check runs before the file size limit is set, so that only the download meets it.
    auto manager = afterCheck();
    server.putFile(kMisbehavingPackage, package);
    // Lives outside the block so the result can be examined once the limit is lifted.
    std::optional<DownloadResult> download;
    {
        // The log may not grow either while it lives.
        FileSizeLimit fullDisk(100'000);
        // The package has 307200 bytes and a file may reach only 100000, so the write has to fail
        // although the server behaves well.
        download = runToEnd(manager->downloadUpdate());
    }
    EXPECT_FALSE(download->success);
    EXPECT_FALSE(manager->updatePackagePath());
    expectNothingLeft();
}

TEST_F(MisbehavingUpdateServerTest, AServerThatGoesSilentOrTricklesEndsTheCheckAndTheDownload)
{
    // Two limits are needed: silence ends a transfer in which nothing arrives, while window ends
    // one that keeps sending but too little, which would restart the silence limit with every
    // piece.
    TransferInactivityLimits quick;
    quick.silence = std::chrono::milliseconds(300);
    quick.window = std::chrono::milliseconds(600);
    // Does the same as onServer, but with the short limits and an address of choice, since the
    // first case below talks to a server other than the fixture's.
    const auto managerOn = [&](const std::string &address) {
        UpdateManagerOptions options = scratch.optionsFor(address);
        options.packageByteCap = kTestPackageCap;
        options.inactivity = quick;
        return std::make_unique<UpdateManager>("1.9.3", options);
    };
    const QByteArray valid = QByteArray::fromStdString(manifest());
    BodyPace headersOnly;
    // Stalls before the first byte of the body, so the client gets headers and nothing after them.
    headersOnly.stallAfter = 0;
    // 16 bytes every 20 ms: never silent for long, and far below 64 KiB in any window.
    BodyPace trickle;
    // A window of 600 ms holds about 600 / 20 = 30 pieces, or 30 * 16 = 480 bytes, against the
    // 65536 required. The 20 ms pause stays far below the 300 ms of silence.
    trickle.pause = std::chrono::milliseconds(20);
    trickle.pieceBytes = 16;
    {
        SCOPED_TRACE("a server that accepts the connection and never answers");
        // It listens but no code answers its connections, so the https handshake cannot finish and
        // no HTTP headers ever arrive. The inactivity limits must therefore cover the time before
        // the response as well.
        QTcpServer mute;
        ASSERT_TRUE(mute.listen(QHostAddress::LocalHost));
        LogProbe log;
        auto manager =
            managerOn("https://127.0.0.1:" + std::to_string(mute.serverPort()) + kUpdateServerPath);
        EXPECT_EQ(runToEnd(manager->checkForUpdates()).status, UpdateStatus::unknown);
        EXPECT_THAT(log.text(), HasSubstr("Unable to fetch Update Manifest"));
    }
    struct Case
    {
        const char *what;
        GeneratedBody body;
        BodyPace pace;
        const char *logged;
    };
    // The body has no end of its own, so the check can only finish because the manager gives up.
    const GeneratedBody endlessManifest = GeneratedBody::endless(valid);
    for (const Case &c : {
             Case{"the manifest's headers, then nothing", endlessManifest, headersOnly,
                  "sent nothing for 300 ms"},
             Case{"a trickled manifest", endlessManifest, trickle,
                  "less than 65536 bytes in 600 ms"},
         }) {
        SCOPED_TRACE(c.what);
        server.putGenerated("linux.json", c.body, c.pace);
        LogProbe log;
        auto manager = managerOn(server.baseAddress());
        EXPECT_EQ(runToEnd(manager->checkForUpdates()).status, UpdateStatus::unknown);
        EXPECT_FALSE(manager->lastManifest());
        EXPECT_THAT(log.text(), HasSubstr("Unable to fetch Update Manifest"));
        EXPECT_THAT(log.text(), HasSubstr(c.logged));
    }

    GeneratedBody wholePackage = GeneratedBody::endless(package);
    // With exactly the declared size, also announced in the headers, the package breaks no size
    // rule, which leaves the pace as the only cause of failure.
    wholePackage.size = kPackageBytes;
    wholePackage.declaresLength = true;
    BodyPace halfThenNothing;
    // Half is 153600 bytes, more than the 65536 a window asks for, so the silence limit ends this
    // transfer after 300 ms.
    halfThenNothing.stallAfter = kPackageBytes / 2;
    BodyPace trickledPackage;
    trickledPackage.pause = std::chrono::milliseconds(20);
    // About 30 pieces of 512 bytes make 15360 per window, still below 65536. The whole package
    // would take 600 pieces, or some 12 seconds, so the window limit strikes long before the end.
    trickledPackage.pieceBytes = 512;
    for (const Case &c : {
             Case{"half the package, then nothing", wholePackage, halfThenNothing,
                  "sent nothing for 300 ms"},
             Case{"a trickled package", wholePackage, trickledPackage,
                  "less than 65536 bytes in 600 ms"},
         }) {
        SCOPED_TRACE(c.what);
        // Served at full speed so that the check passes; it also replaces the trickled manifest
        // left by the loop above.
        server.putFile("linux.json", valid);
        auto manager = managerOn(server.baseAddress());
        ASSERT_EQ(runToEnd(manager->checkForUpdates()).status, UpdateStatus::readyToDownload);
        server.putGenerated(kMisbehavingPackage, c.body, c.pace);
        LogProbe log;
        const DownloadResult download = runToEnd(manager->downloadUpdate());
        EXPECT_FALSE(download.success);
        EXPECT_FALSE(manager->updatePackagePath());
        EXPECT_THAT(log.text(), HasSubstr("Error occurred whilst downloading update file."));
        EXPECT_THAT(log.text(), HasSubstr(c.logged));
        expectNothingLeft();
    }
}

TEST_F(MisbehavingUpdateServerTest, RedirectsAreFollowedOnlyWithinTheServersOrigin)
{
    // Another host on the same port, and another port on the same host: both serve a release
    // of their own with a certificate the program trusts.
    UpdateTestServer otherHost("127.0.0.2", server.port());
    UpdateTestServer otherPort;
    const QByteArray foreignPackage = packageBytes("6.6.6");
    // Both offer a complete release, 6.6.6, with a matching checksum. Were a redirect to them
    // followed, the check would find an update, so the refusal cannot be put down to a broken
    // answer.
    for (UpdateTestServer *other : {&otherHost, &otherPort}) {
        other->putFile(kMisbehavingPackage, foreignPackage);
        other->putFile("linux.json",
                       QByteArray::fromStdString(manifestJson("6.6.6", sha256Hex(foreignPackage),
                                                              kMisbehavingPackage, kPackageBytes)));
    }
    const std::string sameOrigin = server.baseAddress();
    // Same host and port as the server, so only the scheme differs. Each of the three foreign
    // targets thus changes a single part of the origin.
    const std::string downgraded =
        "http://127.0.0.1:" + std::to_string(server.port()) + kUpdateServerPath;

    {
        SCOPED_TRACE("within the origin: an absolute and a relative redirect are followed");
        server.putFile("releases/linux.json", QByteArray::fromStdString(manifest()));
        server.putRedirect("linux.json", sameOrigin + "/releases/linux.json");
        server.putFile("releases/package", package);
        // This target is a path without scheme or host, so it must be resolved against the
        // requested address before the origins are compared.
        server.putRedirect(kMisbehavingPackage,
                           std::string(kUpdateServerPath) + "/releases/package", 307);
        auto manager = onServer();
        ASSERT_EQ(runToEnd(manager->checkForUpdates()).status, UpdateStatus::readyToDownload);
        EXPECT_EQ(manager->lastManifest()->version, "1.10.0");
        EXPECT_TRUE(runToEnd(manager->downloadUpdate()).success);
        EXPECT_EQ(readFile(scratch.updateDirectory() / kMisbehavingPackage), package);
        // Removes the downloaded package; otherwise expectNothingLeft would fail in the cases
        // below.
        runToEnd(manager->cleanupFiles());
    }
    struct Case
    {
        const char *what;
        std::string target;
    };
    for (const Case &c :
         {Case{"another host", otherHost.baseAddress()},
          Case{"another port", otherPort.baseAddress()}, Case{"plain HTTP", downgraded}}) {
        SCOPED_TRACE(c.what);
        {
            server.putRedirect("linux.json", c.target + "/linux.json");
            LogProbe log;
            auto manager = onServer();
            EXPECT_EQ(runToEnd(manager->checkForUpdates()).status, UpdateStatus::unknown);
            EXPECT_FALSE(manager->lastManifest());
            // The full target is expected in the message, so the log shows where the server tried
            // to send the program.
            EXPECT_THAT(log.text(), HasSubstr("redirected to another origin, which is not "
                                              "followed: " +
                                              c.target + "/linux.json"));
        }
        {
            // afterCheck puts a plain manifest back over the redirect, so the check succeeds and
            // the package request is the one redirected.
            auto manager = afterCheck();
            server.putRedirect(kMisbehavingPackage, c.target + "/" + kMisbehavingPackage, 301);
            LogProbe log;
            EXPECT_FALSE(runToEnd(manager->downloadUpdate()).success);
            EXPECT_FALSE(manager->updatePackagePath());
            EXPECT_THAT(log.text(), HasSubstr("redirected to another origin"));
        }
        expectNothingLeft();
    }
    // Zero requests show that the redirect was refused before the other server was asked for
    // either file, not that its answer was thrown away afterwards.
    EXPECT_EQ(otherHost.requestCount("linux.json") + otherHost.requestCount(kMisbehavingPackage),
              0);
    EXPECT_EQ(otherPort.requestCount("linux.json") + otherPort.requestCount(kMisbehavingPackage),
              0);
}

TEST(UpdateOriginTest, ComparesSchemeHostAndPort)
{
    struct Case
    {
        const char *a;
        const char *b;
        bool same;
    };
    // Path and query do not count, upper case in the host makes no difference, and a missing port
    // means 443 for https. The host must match as a whole, so one that merely begins with the same
    // name is foreign. A bare path such as "/a" has neither scheme nor host and matches nothing
    // until it is resolved.
    for (const Case &c : {
             Case{"https://updates.example/a", "https://updates.example/b/c?d", true},
             Case{"https://updates.example/a", "https://UPDATES.example:443/a", true},
             Case{"https://updates.example/a", "https://updates.example:8443/a", false},
             Case{"https://updates.example/a", "http://updates.example/a", false},
             Case{"https://updates.example/a", "https://updates.example.evil/a", false},
             Case{"https://127.0.0.1:9/a", "https://127.0.0.2:9/a", false},
             Case{"https://updates.example/a", "/a", false},
         }) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(isSameOrigin(QUrl(c.a), QUrl(c.b)), c.same);
    }
}

} // namespace
} // namespace tavrel::testing
