/*
 * Dispatches the diagnostic log save against a scripted save panel and a scripted export, then
 * checks what the user is shown. The queued panel answer becomes the export target, and the
 * outcome is read back from the waiting dialog records and the notices. A test queues its panel
 * answer before it dispatches, since the action asks for the path while it runs.
 */
#include "app/effects/settings/diagnostics_actions.h"

#include "showfile_test_support.h"

#include <QPromise>

#include <stdexcept>

namespace tavrel::testing {
namespace {

// The log export is scripted: it records the target and succeeds or fails as told.
class DiagnosticsActionsTest : public ShowfileFlowTest
{
protected:
    void extendServices(AppStoreServices &services) override
    {
        // The flag is read when the export is called, so a test can switch to failure between two
        // dispatches. The target is recorded first, so a failed export is counted too.
        services.exportLogs = [this](const fs::path &target) {
            exported.push_back(target);
            if (exportFails)
                return QtFuture::makeExceptionalFuture<fs::path>(
                    std::make_exception_ptr(std::runtime_error("disk full")));
            return QtFuture::makeReadyFuture(target);
        };
    }

    std::vector<fs::path> exported;
    bool exportFails = false;
};

TEST_F(DiagnosticsActionsTest, TheLogsGoToTheChosenZipUnderTheirDialogThenANoticeSaysSo)
{
    window.filePanels.queueSavePath("/chosen/logs.zip");
    dispatchAndDrive(saveDiagnosticLogs());
    ASSERT_EQ(window.filePanels.saveCalls.size(), 1u);
    const SavePanelCall &panel = window.filePanels.saveCalls.front();
    ASSERT_EQ(panel.fileTypes.size(), 1u);
    EXPECT_EQ(panel.fileTypes[0].label, "Zip Archive");
    EXPECT_EQ(panel.fileTypes[0].extensions, std::vector<std::string>{".zip"});
    EXPECT_EQ(panel.suggestedName, std::optional<std::string>("tavrel_orvant_logs.zip"));
    EXPECT_EQ(exported, std::vector<fs::path>{"/chosen/logs.zip"});

    ASSERT_EQ(window.waitingDialogs.records->size(), 1u);
    const WaitingDialogRecord &dialog = window.waitingDialogs.records->front();
    EXPECT_EQ(dialog.message, "Saving log files");
    ASSERT_TRUE(dialog.closedAt);
    // The scripted export is finished at once, so the three seconds come from the dialog being
    // held open.
    EXPECT_GE(*dialog.closedAt - dialog.openedAt, std::chrono::seconds(3));
    EXPECT_EQ(window.notices.messages(), std::vector<std::string>{"Log files saved"});
}

// A cancelled panel shows nothing; a failed export is told with its reason, never as saved.
TEST_F(DiagnosticsActionsTest, ACancelledPanelShowsNoNoticeAndAFailedExportTellsWhy)
{
    window.filePanels.queueSavePath(std::nullopt);
    dispatchAndDrive(saveDiagnosticLogs());
    EXPECT_TRUE(exported.empty());
    EXPECT_TRUE(window.waitingDialogs.records->empty());

    exportFails = true;
    window.filePanels.queueSavePath("/chosen/logs.zip");
    dispatchAndDrive(saveDiagnosticLogs());
    // The one entry is from the second dispatch: the cancelled panel before it did not reach the
    // export.
    EXPECT_EQ(exported.size(), 1u);
    ASSERT_EQ(window.waitingDialogs.records->size(), 1u);
    EXPECT_TRUE(window.waitingDialogs.records->front().closedAt);
    EXPECT_EQ(window.notices.messages(),
              std::vector<std::string>{"The log files could not be saved. disk full"});
    EXPECT_EQ(window.notices.shown.front().notice.kind, NoticeKind::error);
}

} // namespace
} // namespace tavrel::testing
