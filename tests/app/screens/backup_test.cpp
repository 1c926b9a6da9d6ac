// The automatic backup as the running window drives it, on the fake clock.
#include "app_window_fixture.h"
#include "show_files.h"

#include "app/store/backup/auto_backup.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/slides/slides_actions.h"
#include "core/async/background_work.h"
#include "core/storage/storage.h"

#include <fstream>
#include <iterator>

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

class BackupTest : public AppWindowTest
{
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        const fs::path gala = folder() / "Gala.tavrel";
        writeShowFile(gala);
        openThroughTheWindow(gala);
    }

    bool unsaved() { return context().autoBackup().getUnsavedChangesStatus(); }
    fs::path backupFile() const { return storage().getBackupFile(); }

    // Runs the clock over a backup interval and lets whatever it started finish.
    void waitOneInterval()
    {
        m_clock.advance(seconds(600));
        const QFuture<void> idle = storage().whenIdle();
        ASSERT_TRUE(eventually([&] { return idle.isFinished(); }));
    }
};

TEST_F(BackupTest, SelectionZoomAndRouteChangesWriteNothing)
{
    ASSERT_FALSE(unsaved());
    const ElementRef text = ElementRef::fromSingle(std::string(kTextElementPrefix) + "0");
    store().dispatch(SelectSlide{"slide-0"});
    store().dispatch(SelectElements{ElementRefSet{text}});
    store().dispatch(SetZoomPercent{150, false});
    click("home.rail.setup");
    click("home.rail.fileManager");
    ASSERT_EQ(state().editorState->zoomPercent, 150);

    waitOneInterval();
    EXPECT_FALSE(unsaved());
    EXPECT_EQ(context().autoBackup().backupsStarted(), 0);
    EXPECT_FALSE(fs::exists(backupFile()));
}

TEST_F(BackupTest, OneElementMoveMarksTheShowUnsavedAndABackupFollows600sLater)
{
    ASSERT_FALSE(unsaved());
    const milliseconds movedAt = m_clock.elapsed();
    store().dispatch(
        UpdateElementProperties{{ElementRef::fromSingle(std::string(kTextElementPrefix) + "0")},
                                "slide-0",
                                ElementProperty::xPos,
                                ElementPropertyValue::text("250")});
    EXPECT_TRUE(unsaved());
    std::ifstream status(context().autoBackup().statusFile());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(status), {}), "unsavedChanges=true");

    m_clock.advance(seconds(600) - milliseconds(1) - (m_clock.elapsed() - movedAt));
    EXPECT_EQ(context().autoBackup().backupsStarted(), 0);
    m_clock.advance(milliseconds(1));
    EXPECT_EQ(context().autoBackup().backupsStarted(), 1);
    const QFuture<void> idle = storage().whenIdle();
    ASSERT_TRUE(eventually([&] { return idle.isFinished() && fs::exists(backupFile()); }));

    const ShowfileValidationResult validation =
        waitForResult(storage().validateShowfile(backupFile()));
    EXPECT_TRUE(validation.isValid);
    // Backing up is not saving.
    EXPECT_TRUE(unsaved());
    EXPECT_EQ(state().fileState->currentFilePath, (folder() / "Gala.tavrel").string());
}

} // namespace
} // namespace tavrel::testing
