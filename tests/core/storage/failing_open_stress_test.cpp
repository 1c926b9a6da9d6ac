#include "core/models/json_fields.h"
#include "core/storage/storage.h"
#include "core/zip/raw_archive.h"
#include "storage_test_support.h"

#include <QFuture>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace tavrel::testing {
namespace {

// Both big documents fail on their own workers while the open waits for them: every open must
// report the read error, never crash or hand on a result nobody stored. Four services open side
// by side, so many waits overlap failing workers.
TEST(FailingOpenStress, ThousandsOfOpensWhoseShowAndSlideDataBothFailEachReportTheError)
{
    // Documents cut off after valid text of varied lengths, so the two workers fail at varied
    // moments around the one at which the open starts to wait for them.
    auto cutOff = [](int kilobytes) {
        return "{\"notes\": \"" + QByteArray(kilobytes * 1024, 'x') + "\", \"tracks\": ";
    };
    std::vector<QByteArray> files;
    for (int i = 0; i < 16; ++i) {
        files.push_back(makeRawArchive({{"manifest.json", manifestJson()},
                                        {"showdata.json", cutOff(i * 7 % 16)},
                                        {"slidedata.json", cutOff(i)},
                                        {"playback_state.json", "{}"}}));
    }
    constexpr int kServices = 4;
    constexpr int kOpensPerService = 500;
    std::vector<std::unique_ptr<QTemporaryDir>> roots;
    std::vector<std::shared_ptr<Storage>> services;
    for (int s = 0; s < kServices; ++s) {
        roots.push_back(std::make_unique<QTemporaryDir>());
        ASSERT_TRUE(roots.back()->isValid());
        services.push_back(await(Storage::create(roots.back()->path().toStdString())));
        ASSERT_TRUE(services.back());
    }
    std::vector<QFuture<ImportedShowData>> opens;
    // All queued at once: each service's worker runs its opens back to back.
    for (int i = 0; i < kOpensPerService; ++i) {
        for (const std::shared_ptr<Storage> &storage : services)
            opens.push_back(storage->loadArchivedShowfile(files[i % files.size()]));
    }
    int wrong = 0;
    for (QFuture<ImportedShowData> &open : opens) {
        try {
            waitForResult(open);
            ++wrong;
        } catch (const JsonReadError &) {
        } catch (...) {
            ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace tavrel::testing
