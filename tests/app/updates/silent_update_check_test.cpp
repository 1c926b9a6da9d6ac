/*
 * Drives a real app store from the moment the splash is left to the update notices that follow.
 * The fixture wires a hand-advanced clock, scripted notices and file panels, and an optional
 * update manager aimed at a local test server into the store. The delay before the check passes
 * through clock.advance, but the transfer after it runs in real time and has to be waited for.
 * Errors from asynchronous actions are gathered as text, so a test can show that none occurred.
 */
#include "app/effects/app_store.h"
#include "app/effects/splash/splash_actions.h"
#include "app/effects/updates/update_actions.h"
#include "app/effects/updates/update_notices.h"
#include "support/fake_clock.h"
#include "support/scripted_services.h"
#include "update_test_support.h"

#include <QCoreApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tavrel::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::IsEmpty;

constexpr const char *kSilentPackage = "tavrel-orvant_1_10_0.deb";

// Leaving the splash by a start button checks for updates five seconds later without a word
// unless there is one; with no update service nothing is checked and nothing fails.
class SilentUpdateCheckTest : public ::testing::Test
{
protected:
    void makeStore(UpdateManager *updates)
    {
        AppStoreServices services;
        services.clock = &clock;
        services.notices = &notices;
        services.filePanels = &panels;
        services.updateManager = updates;
        services.onAsyncError = [this](std::string_view name, std::exception_ptr error) {
            errors.emplace_back(std::string(name) + ": " + describeException(error));
        };
        store = makeAppStore(std::move(services)).store;
    }

    // Members are destroyed in reverse order, so the store goes before the manager it points to,
    // and the manager before its server.
    FakeClock clock;
    ScriptedNotices notices{clock};
    ScriptedFilePanels panels;
    UpdateScratch scratch;
    UpdateTestServer server;
    std::unique_ptr<UpdateManager> manager;
    std::unique_ptr<Store> store;
    std::vector<std::string> errors;
};

TEST_F(SilentUpdateCheckTest, ACancelledOpenFromTheSplashStillChecksFiveSecondsLater)
{
    const QByteArray package = packageBytes("1.10.0");
    server.putFile(kSilentPackage, package);
    server.putFile("linux.json", QByteArray::fromStdString(
                                     manifestJson("1.10.0", sha256Hex(package), kSilentPackage)));
    manager = std::make_unique<UpdateManager>("1.9.3", scratch.optionsFor(server.baseAddress()));
    makeStore(manager.get());
    panels.queueOpenFile(std::nullopt);

    store->dispatch(openShowFromSplash());
    // 4900 ms is just short of the five seconds; the next 100 ms complete them.
    clock.advance(4900ms);
    EXPECT_EQ(server.requestCount("linux.json"), 0);
    clock.advance(100ms);
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::vector<std::string> shown = notices.messages();
            return std::find(shown.begin(), shown.end(), kUpdateReadyMessage) != shown.end();
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(server.requestCount("linux.json"), 1);
    // Silent: no "checking" notice came first.
    EXPECT_EQ(notices.messages().front(), kUpdateDownloadingMessage);
    EXPECT_THAT(errors, IsEmpty());
}

TEST_F(SilentUpdateCheckTest, WithoutAnUpdateServiceNothingIsChecked)
{
    // With a null manager the actions turn to the global instance, so one set up elsewhere in the
    // process would spoil this test.
    ASSERT_FALSE(UpdateManager::isInitialized());
    makeStore(nullptr);
    panels.queueOpenFile(std::nullopt);

    store->dispatch(openShowFromSplash());
    clock.advance(10s);
    // Work that was queued gets its chance to run here; otherwise the empty results below could
    // merely mean too early a look.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requestCount("linux.json"), 0);
    EXPECT_THAT(notices.messages(), IsEmpty());
    EXPECT_THAT(errors, IsEmpty());
}

} // namespace
} // namespace tavrel::testing
