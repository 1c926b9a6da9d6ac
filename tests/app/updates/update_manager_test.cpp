/*
 * Exercises the update manager directly, without store or notices, against a local test server and
 * a scratch folder. The order it depends on is check, download, install: a check sets the manifest
 * that the download needs, and a download or a suitable local package sets the path that
 * installing needs. If the server gives no usable manifest, the check falls back on a newer,
 * verified package already on disk. Tests read results from return values, the folder's contents,
 * the log, and the record and status file that an installation leaves.
 */
#include "app/updates/update_manager.h"
#include "update_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <system_error>

namespace tavrel::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char *kPackage = "tavrel-orvant_1_10_0.deb";

class UpdateManagerTest : public ::testing::Test
{
protected:
    // Each manager from here uses the same scratch folder, so files left by one are seen by the
    // next, as they would be after a restart.
    std::unique_ptr<UpdateManager> managerFor(const std::string &version,
                                              const std::string &address)
    {
        return std::make_unique<UpdateManager>(version, scratch.optionsFor(address));
    }
    std::unique_ptr<UpdateManager> onServer(const std::string &version = "1.9.3")
    {
        return managerFor(version, server.baseAddress());
    }
    // The server publishes 1.10.0 with its checksum in upper case.
    void publish(const std::string &version = "1.10.0")
    {
        server.putFile(kPackage, package);
        // The manifest places the package under releases/linux/, yet it is expected on disk under
        // its bare name, so the folder part has to be dropped.
        server.putFile("linux.json", QByteArray::fromStdString(
                                         manifestJson(version, upperCase(sha256Hex(package)),
                                                      std::string("releases/linux/") + kPackage)));
    }
    // A package left by an earlier download, with its manifest beside it.
    void keepLocalPackage(const std::string &name, const QByteArray &bytes,
                          const std::string &checksum, const std::string &version)
    {
        // One base name serves both files: "tavrel-orvant_1_10_0" gives a .deb and the .json that
        // vouches for it.
        writeFile(scratch.updateDirectory() / (name + ".deb"), bytes);
        writeFile(scratch.updateDirectory() / (name + ".json"),
                  QByteArray::fromStdString(manifestJson(version, checksum, name + ".deb")));
    }

    UpdateScratch scratch;
    UpdateTestServer server;
    QByteArray package = packageBytes("1.10.0");
};

TEST_F(UpdateManagerTest, DownloadsVerifiesAndInstallsANewerRelease)
{
    publish();
    auto manager = onServer("1.9.3");
    EXPECT_EQ(manager->manifestUrl().toString().toStdString(),
              server.baseAddress() + "/linux.json");

    // The check only reports that something newer exists; nothing is fetched until downloadUpdate,
    // which works from the manifest kept here.
    EXPECT_EQ(runToEnd(manager->checkForUpdates()).status, UpdateStatus::readyToDownload);
    ASSERT_TRUE(manager->lastManifest());
    EXPECT_EQ(manager->lastManifest()->version, "1.10.0");

    const DownloadResult download = runToEnd(manager->downloadUpdate());
    ASSERT_TRUE(download.success);
    const fs::path packagePath = scratch.updateDirectory() / kPackage;
    EXPECT_EQ(download.path, packagePath.string());
    EXPECT_EQ(manager->updatePackagePath(), packagePath.string());
    EXPECT_EQ(readFile(packagePath), package);
    EXPECT_THAT(fileNames(scratch.updateDirectory()),
                ElementsAre(kPackage, "tavrel-orvant_1_10_0.json"));
    // The manifest is stored beside the package and must read back equal, since a later offline
    // check relies on it to verify the package.
    EXPECT_EQ(UpdateManifestModel::fromJson(
                  readFile(scratch.updateDirectory() / "tavrel-orvant_1_10_0.json")->toStdString()),
              *manager->lastManifest());

    runToEnd(manager->executeUpdate());
    // The launcher gets the package path as its single argument.
    EXPECT_EQ(scratch.launcherArguments(), std::vector<std::string>{packagePath.string()});
    EXPECT_EQ(readFile(scratch.statusFile()), QByteArray("1.10.0"));
}

// Tries running versions equal to, ahead of, and equal but differently written from the server's
// 1.10.0.
TEST_F(UpdateManagerTest, ComparesTheServerVersionWithTheRunningOne)
{
    publish("1.10.0");
    // A verified package newer than the running version does not matter while the server
    // answers.
    keepLocalPackage("tavrel-orvant_1_11_0", package, sha256Hex(package), "1.11.0");
    {
        auto manager = onServer("1.10.0");
        EXPECT_EQ(runToEnd(manager->checkForUpdates()).status, UpdateStatus::upToDate);
        EXPECT_TRUE(manager->lastManifest());
        // The local 1.11.0 is newer than the running 1.10.0, so this would be set if local
        // packages were considered.
        EXPECT_FALSE(manager->updatePackagePath());
    }
    {
        LogProbe log;
        auto manager = onServer("1.12.0");
        EXPECT_EQ(runToEnd(manager->checkForUpdates()).status, UpdateStatus::unknown);
        // The manifest was read, but it describes an older release, so it is not kept for a
        // download to act on.
        EXPECT_FALSE(manager->lastManifest());
        EXPECT_THAT(log.text(), HasSubstr("Local application package version is ahead of update "
                                          "server package version."));
    }
    {
        // Equal by precedence, though the texts differ.
        LogProbe log;
        // In semantic versioning the build part after "+" has no say in precedence, so 1.10.0+7 is
        // neither older nor newer than 1.10.0. The texts differ too, so it is not reported as up
        // to date, and the warning about being ahead does not fit either.
        auto manager = onServer("1.10.0+7");
        EXPECT_EQ(runToEnd(manager->checkForUpdates()).status, UpdateStatus::unknown);
        EXPECT_THAT(log.text(), Not(HasSubstr("ahead of update server")));
    }
}

// An error page and a manifest whose version cannot be read both lead to the local package, with
// the reason in the log.
TEST_F(UpdateManagerTest, AnUnreadableManifestFallsBackOnTheVerifiedLocalPackage)
{
    const QByteArray local = packageBytes("1.10.0");
    keepLocalPackage("tavrel-orvant_1_10_0", local, sha256Hex(local), "1.10.0");
    struct Case
    {
        const char *what;
        QByteArray body;
        int status;
    };
    for (const Case &c :
         {Case{"not JSON", "<html>Bad gateway</html>", 502},
          Case{"no semantic version",
               QByteArray::fromStdString(manifestJson("latest", "00", kPackage)), 200},
          Case{"missing", {}, 0}}) {
        SCOPED_TRACE(c.what);
        LogProbe log;
        if (c.status)
            server.putFile("linux.json", c.body, c.status);
        auto manager = onServer("1.9.3");
        EXPECT_EQ(runToEnd(manager->checkForUpdates()).status, UpdateStatus::readyToInstall);
        EXPECT_EQ(manager->updatePackagePath(),
                  (scratch.updateDirectory() / "tavrel-orvant_1_10_0.deb").string());
        // The server supplied nothing usable, so this manifest is the one stored next to the local
        // package.
        EXPECT_EQ(manager->lastManifest()->version, "1.10.0");
        EXPECT_THAT(log.text(), HasSubstr("Unable to parse Update Manifest"));
        EXPECT_THAT(log.text(),
                    HasSubstr("Suitable local update package located. Using that instead"));
    }
}

// The blocks build on one another: each starts with the files the previous ones left in the
// folder, so their order matters.
TEST_F(UpdateManagerTest, WithTheServerDownOnlyAVerifiedNewerLocalPackageIsOffered)
{
    const std::string offline = closedServerAddress();
    const QByteArray older = packageBytes("1.9.8");
    const QByteArray newer = packageBytes("1.10.0");
    {
        SCOPED_TRACE("verified, checksum in upper case");
        keepLocalPackage("tavrel-orvant_1_10_0", newer, upperCase(sha256Hex(newer)), "1.10.0");
        LogProbe log;
        auto manager = managerFor("1.9.3", offline);
        EXPECT_EQ(runToEnd(manager->checkForUpdates()).status, UpdateStatus::readyToInstall);
        EXPECT_EQ(manager->updatePackagePath(),
                  (scratch.updateDirectory() / "tavrel-orvant_1_10_0.deb").string());
        EXPECT_THAT(log.text(), HasSubstr("Unable to fetch Update Manifest"));
    }
    {
        SCOPED_TRACE("not newer than the running version");
        // The same verified 1.10.0 package is still there, but it does not exceed the running
        // version.
        auto manager = managerFor("1.10.0", offline);
        EXPECT_EQ(runToEnd(manager->checkForUpdates()).status, UpdateStatus::unknown);
        EXPECT_FALSE(manager->updatePackagePath());
    }
    {
        SCOPED_TRACE("the newest is corrupt; an older newer one is not tried");
        // The folder now holds 1.9.8 and 1.10.0, both newer than the running 1.9.3. Only the
        // newest is examined, so once it fails its checksum the intact 1.9.8 is not offered.
        keepLocalPackage("tavrel-orvant_1_9_8", older, sha256Hex(older), "1.9.8");
        QByteArray corrupt = newer;
        // The length is unchanged, and the manifest still carries the checksum of the intact
        // bytes.
        corrupt[1000] = 'X';
        writeFile(scratch.updateDirectory() / "tavrel-orvant_1_10_0.deb", corrupt);
        auto manager = managerFor("1.9.3", offline);
        EXPECT_EQ(runToEnd(manager->checkForUpdates()).status, UpdateStatus::unknown);
        EXPECT_FALSE(manager->updatePackagePath());
        EXPECT_FALSE(manager->lastManifest());
    }
    {
        SCOPED_TRACE("names without a version and other extensions are skipped");
        // Takes the corrupt package away, leaving its .json alone, which is not enough to be
        // offered. 1.9.8 becomes the newest candidate.
        fs::remove(scratch.updateDirectory() / "tavrel-orvant_1_10_0.deb");
        writeFile(scratch.updateDirectory() / "package.pkg", newer);
        // Were the extension accepted, 2.0.0 would win over 1.9.8 and then fail for want of a
        // manifest.
        writeFile(scratch.updateDirectory() / "tavrel-orvant_2_0_0.zip", newer);
        auto manager = managerFor("1.9.3", offline);
        EXPECT_EQ(runToEnd(manager->checkForUpdates()).status, UpdateStatus::readyToInstall);
        EXPECT_EQ(manager->updatePackagePath(),
                  (scratch.updateDirectory() / "tavrel-orvant_1_9_8.deb").string());
    }
}

// The server offers a valid, newer release, so the failed TLS handshake is what leaves the status
// unknown.
TEST_F(UpdateManagerTest, AnUntrustedCertificateFailsTheRequest)
{
    publish();
    UpdateManagerOptions options = scratch.optionsFor(server.baseAddress());
    // The system's authorities only: the test authority is unknown to them.
    options.sslConfiguration = QSslConfiguration::defaultConfiguration();
    UpdateManager manager("1.9.3", options);
    LogProbe log;
    EXPECT_EQ(runToEnd(manager.checkForUpdates()).status, UpdateStatus::unknown);
    EXPECT_FALSE(manager.lastManifest());
    EXPECT_THAT(log.text(), HasSubstr("Unable to fetch Update Manifest"));
}

TEST_F(UpdateManagerTest, ADownloadThatFailsItsCheckLeavesNoPackage)
{
    publish();
    auto manager = onServer("1.9.3");
    ASSERT_EQ(runToEnd(manager->checkForUpdates()).status, UpdateStatus::readyToDownload);
    QByteArray tampered = package;
    tampered[5] = '!';
    // Swapped after the check, so the manager already holds the checksum of the good package.
    server.putFile(kPackage, tampered);

    LogProbe log;
    const DownloadResult download = runToEnd(manager->downloadUpdate());
    EXPECT_FALSE(download.success);
    EXPECT_FALSE(manager->updatePackagePath());
    EXPECT_THAT(log.text(), HasSubstr("Downloaded update package failed integrity check"));
    // The unverified bytes are gone at once, not kept until some later update succeeds.
    EXPECT_THAT(fileNames(scratch.updateDirectory()), ElementsAre());

    // The second attempt needs no new check: the manifest outlives a failed download.
    server.putFile(kPackage, package);
    EXPECT_TRUE(runToEnd(manager->downloadUpdate()).success);
    EXPECT_THAT(fileNames(scratch.updateDirectory()),
                ElementsAre(kPackage, "tavrel-orvant_1_10_0.json"));
}

TEST_F(UpdateManagerTest, APackageArrivesUnderAPartialNameAndOneDownloadRunsAtATime)
{
    publish();
    // Withholds the rest of the body so the download can be observed halfway.
    server.holdBodies(kPackage);
    auto manager = onServer("1.9.3");
    ASSERT_EQ(runToEnd(manager->checkForUpdates()).status, UpdateStatus::readyToDownload);

    auto first = startRun(manager->downloadUpdate());
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    // The partial file is made once the first bytes arrive: until then there is none to measure.
    ASSERT_TRUE(waitUntil([&] {
        // The overload with an error code reports a missing file instead of throwing, so polling
        // can continue until the file appears.
        std::error_code missing;
        const auto size =
            fs::file_size(scratch.updateDirectory() / (std::string(kPackage) + ".part"), missing);
        return !missing && size > 0;
    }));
    // The final name is withheld while the transfer runs, so a half-written package cannot be
    // taken for a complete one.
    EXPECT_FALSE(fs::exists(scratch.updateDirectory() / kPackage));

    LogProbe log;
    // The second call fails straight away instead of waiting for the first; the request count
    // below shows it never reached the server.
    EXPECT_FALSE(runToEnd(manager->downloadUpdate()).success);
    EXPECT_THAT(log.text(), HasSubstr("An update download is already running"));
    EXPECT_EQ(server.requestCount(kPackage), 1);

    server.releaseHeldBodies();
    ASSERT_TRUE(waitUntil([&] { return first->done; }, std::chrono::seconds(30)));
    ASSERT_TRUE(first->value);
    EXPECT_TRUE(first->value->success);
    EXPECT_EQ(readFile(scratch.updateDirectory() / kPackage), package);
    EXPECT_EQ(manager->updatePackagePath(), (scratch.updateDirectory() / kPackage).string());
    // Free again once it ended.
    EXPECT_TRUE(runToEnd(manager->downloadUpdate()).success);
}

// The local file name comes from the manifest, so a name that could lead out of the update folder
// must be refused.
TEST_F(UpdateManagerTest, ADownloadPathThatIsNoPlainFileNameIsRefused)
{
    const fs::path outside = scratch.updateDirectory().parent_path() / "evil_1_2_3.deb";
    // Decoded, %2F is a slash, so the first name becomes ../evil_1_2_3.deb and would land in the
    // parent folder. The second leaves an empty name, and the third leaves "..".
    for (const char *downloadPath : {"releases/..%2Fevil_1_2_3.deb", "releases/", "a/.."}) {
        SCOPED_TRACE(downloadPath);
        server.putFile("linux.json", QByteArray::fromStdString(
                                         manifestJson("1.10.0", sha256Hex(package), downloadPath)));
        auto manager = onServer("1.9.3");
        // The check looks at the version and lets these paths through; the refusal comes from the
        // download.
        ASSERT_EQ(runToEnd(manager->checkForUpdates()).status, UpdateStatus::readyToDownload);
        LogProbe log;
        EXPECT_FALSE(runToEnd(manager->downloadUpdate()).success);
        EXPECT_THAT(log.text(), HasSubstr("download path is not a plain file name"));
    }
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_THAT(fileNames(scratch.updateDirectory()), ElementsAre());
}

// A call out of turn fails in two ways: downloadUpdate logs and returns an unsuccessful result,
// while executeUpdate logs and throws.
TEST_F(UpdateManagerTest, DownloadAndInstallNeedWhatCameBefore)
{
    auto manager = onServer("1.9.3");
    LogProbe log;
    EXPECT_FALSE(runToEnd(manager->downloadUpdate()).success);
    EXPECT_THAT(log.text(), HasSubstr("lastManifest was null. Ensure "
                                      "UpdateManager.checkForUpdates() has been run prior to "
                                      "calling UpdateManager.downloadUpdate"));
    try {
        runToEnd(manager->executeUpdate());
        ADD_FAILURE() << "installed without a package";
    } catch (const std::logic_error &error) {
        EXPECT_STREQ(error.what(), "updatePackagePath is null. executeUpdate() cannot proceed");
    }
    EXPECT_THAT(log.text(), HasSubstr("SEVERE"));
}

// The checksum is tested again just before installing, since the file may have changed on disk
// since the download.
TEST_F(UpdateManagerTest, APackageChangedAfterItsDownloadIsNotInstalled)
{
    publish();
    auto manager = onServer("1.9.3");
    ASSERT_EQ(runToEnd(manager->checkForUpdates()).status, UpdateStatus::readyToDownload);
    ASSERT_TRUE(runToEnd(manager->downloadUpdate()).success);
    writeFile(scratch.updateDirectory() / kPackage, "something else");

    // A runtime_error sets this apart from the logic_error thrown when there is no package path at
    // all.
    EXPECT_THROW(runToEnd(manager->executeUpdate()), std::runtime_error);
    // Without a status file the next start does not claim an update that never happened.
    EXPECT_FALSE(fs::exists(scratch.statusFile()));
    EXPECT_FALSE(fs::exists(scratch.launcherRecord()));
}

TEST_F(UpdateManagerTest, TellsAStartAfterTheUpdateFromTheStatusFile)
{
    struct Case
    {
        const char *what;
        // Nullopt means no file at all, which is normal and gives no warning; an empty file is
        // there but cannot be parsed, and does.
        std::optional<QByteArray> status;
        bool justUpdated;
        bool warns;
    };
    // 1.9.3 parses but is not the running 1.10.0, so the answer is no without a warning. A
    // trailing line break is tolerated.
    for (const Case &c : {Case{"no status file", std::nullopt, false, false},
                          Case{"the running version", QByteArray("1.10.0"), true, false},
                          Case{"with a line break", QByteArray("1.10.0\n"), true, false},
                          Case{"an older version", QByteArray("1.9.3"), false, false},
                          Case{"empty", QByteArray(), false, true},
                          Case{"no version", QByteArray("garbage"), false, true}}) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's file; removing one that does not exist is no error.
        fs::remove(scratch.statusFile());
        if (c.status)
            writeFile(scratch.statusFile(), *c.status);
        LogProbe log;
        EXPECT_EQ(onServer("1.10.0")->didJustUpdate(), c.justUpdated);
        EXPECT_EQ(log.text().find("Failed to parse version status file.") != std::string::npos,
                  c.warns);
    }
}

// Packages, manifests, partial downloads and the status file go, whichever version they name; an
// unrelated file such as notes.txt stays.
TEST_F(UpdateManagerTest, CleanupEmptiesTheUpdateFolderOfWhatUpdatesLeft)
{
    for (const char *name :
         {"tavrel-orvant_1_10_0.deb", "tavrel-orvant_1_10_0.json", "tavrel-orvant_1_11_0.deb.part",
          "old_1_0_0.pkg", "old_1_0_0.msix", "status", "notes.txt"})
        writeFile(scratch.updateDirectory() / name, "x");
    // The temporary manager lives until the end of this statement, so it outlasts the cleanup that
    // runToEnd completes within it.
    runToEnd(onServer("1.10.0")->cleanupFiles());
    EXPECT_THAT(fileNames(scratch.updateDirectory()), ElementsAre("notes.txt"));
}

// Needs no server, as the constructor itself turns the address down.
TEST(UpdateManagerStartTest, RefusesAServerAddressThatIsNoUrl)
{
    UpdateScratch scratch;
    // The last one has a scheme but no host, so looking like a URL at the start is not enough.
    for (const char *address : {"", "   ", "no address", "https://"}) {
        SCOPED_TRACE(address);
        try {
            UpdateManager manager("1.9.3", scratch.optionsFor(address));
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument &error) {
            // The address is repeated exactly as given, so the blank one must show up with its
            // three spaces.
            EXPECT_EQ(std::string(error.what()),
                      "An invalid Update server address was provided to UpdateManager. Address "
                      "must be a valid Url and must not be blank.\n Provided address was: " +
                          std::string(address));
        }
    }
    // Relies on no other test in this process having called initialize, since the instance is
    // shared by the whole process.
    try {
        UpdateManager::instance();
        ADD_FAILURE() << "an instance before initialize";
    } catch (const std::logic_error &error) {
        EXPECT_STREQ(error.what(), "Ensure UpdateManagger.initialize() has been called before "
                                   "accessing the instance property");
    }
}

} // namespace
} // namespace tavrel::testing
