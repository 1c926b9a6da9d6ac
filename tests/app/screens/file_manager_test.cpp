// The file manager screen and the show-file flows it starts, through the real window, store and
// storage.
#include "app_window_fixture.h"
#include "read_only_folder.h"
#include "show_files.h"

#include "app/effects/backup/auto_backup.h"
#include "app/effects/file/showfile_actions.h"
#include "app/store/slides/slides_actions.h"
#include "core/async/background_work.h"
#include "core/storage/storage.h"
#include "support/broken_show_files.h"

#include <QCoreApplication>
#include <QPushButton>

#include <fstream>

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

using FileManagerTest = AppWindowTest;

// Drives the file manager by clicks on named widgets, then compares three views of the result:
// what the window shows, what the store holds and what lies in folder(). A file or directory
// answer goes onto m_panels before the click that asks for it. Changes that may land after the
// click are polled with eventually or eventuallyAdvancing, while the save test moves m_clock by
// hand to hit the end of the dialog's time exactly. The failure tests record the state first and
// then check that nothing of it has moved.
TEST_F(FileManagerTest, ANewShowReadsUntitledAndExportWaitsForASlide)
{
    EXPECT_EQ(textOf("settingsCard.title"), "Local Files");
    EXPECT_EQ(textOf("fileManager.fileName"), "Untitled Show");
    EXPECT_EQ(textOf("fileManager.path"), "");
    // File names and paths are the user's own text. QLabel's default format guesses, so a name
    // that looks like markup would be rendered as rich text instead of shown as typed.
    EXPECT_EQ(shownAs<QLabel>("fileManager.fileName")->textFormat(), Qt::PlainText);
    EXPECT_EQ(shownAs<QLabel>("fileManager.path")->textFormat(), Qt::PlainText);
    const std::pair<const char *, const char *> buttons[] = {
        {"fileManager.new", "New"},
        {"fileManager.open", "Open"},
        {"fileManager.save", "Save"},
        {"fileManager.saveAs", "Save As"},
        {"fileManager.exportSlides", "Export Slides"},
    };
    for (const auto &[name, text] : buttons) {
        SCOPED_TRACE(name);
        EXPECT_EQ(textOf(name), text);
        EXPECT_EQ(shown(name)->property("variant").toString(), "outlined");
    }
    // An empty show can be saved but has nothing to export, so only one of these two buttons is
    // off.
    EXPECT_FALSE(shown("fileManager.exportSlides")->isEnabled());
    EXPECT_TRUE(shown("fileManager.saveAs")->isEnabled());

    SlideModel slide;
    slide.uid = "slide-1";
    store().dispatch(AddNewSlide{slide});
    EXPECT_TRUE(eventually([&] { return shown("fileManager.exportSlides")->isEnabled(); }));
}

// Export's Lumeno link on a desktop without a browser: the user is told, above the export.
TEST_F(FileManagerTest, ALumenoLinkNoBrowserOpensIsNamedAboveTheExport)
{
    SlideModel slide;
    slide.uid = "slide-1";
    store().dispatch(AddNewSlide{slide});
    ASSERT_TRUE(eventually([&] { return shown("fileManager.exportSlides")->isEnabled(); }));
    // Queued before the click, so that the export's question for a folder finds its answer
    // waiting.
    m_panels.queueDirectory(folder().string());
    click("fileManager.exportSlides");
    ASSERT_TRUE(eventually([&] { return shown("lumenoSpiel.findOutMore") != nullptr; }));
    // Makes the opener report failure. It still records the address in opened, and the expected
    // text below is built from that record.
    m_urls.result = false;
    click("lumenoSpiel.findOutMore");
    ASSERT_EQ(m_urls.opened.size(), 1u);
    ASSERT_TRUE(eventually([&] { return shown("dialog.alert") != nullptr; }));
    EXPECT_EQ(textOf("dialog.alert.text"),
              "No application for web pages could open the link. Its address is:\n" +
                  m_urls.opened[0].toDisplayString());
    pressAlertButton("Okay");
    EXPECT_TRUE(eventually([&] { return !shown("dialog.alert"); }));
    // Closing the alert must leave the export dialog beneath it in place.
    EXPECT_TRUE(shown("dialog.slideExportPre"));
}

TEST_F(FileManagerTest, SaveAsWithoutExtensionWritesAShowFileUnderSavingThenSaysSo)
{
    SlideModel slide;
    slide.uid = "slide-1";
    store().dispatch(AddNewSlide{slide});
    // The name is given without an extension and the file must appear with one: "Gala" becomes
    // "Gala.tavrel". Nothing may be left at the bare name, which is checked further down.
    const fs::path chosen = folder() / "Gala";
    const fs::path written = folder() / "Gala.tavrel";
    m_panels.queueSavePath(chosen.string());

    click("fileManager.saveAs");
    ASSERT_TRUE(eventually([&] { return waitingMessage() == "Saving..."; }));
    // Time already spent on the clock is measured from here and taken off the advance below. If
    // 300 ms have passed by then, the advance is 1699 ms, which leaves the clock at 1999 ms after
    // this reading.
    const milliseconds openedAt = m_clock.elapsed();
    // The write finishes at once in real time; the dialog stays for its 2 s on the clock.
    ASSERT_TRUE(eventually([&] { return fs::exists(written) && fs::file_size(written) > 0; }));
    // Once the storage is idle, only the clock can be holding the dialog open, so the check at
    // 1999 ms tests the dialog's time and not a slow write.
    const QFuture<void> idle = storage().whenIdle();
    ASSERT_TRUE(eventually([&] { return idle.isFinished(); }));
    m_clock.advance(milliseconds(1999) - (m_clock.elapsed() - openedAt));
    // Gives anything already due the chance to run; without it the next two checks could pass
    // merely because no event had been handled yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(waitingMessage(), "Saving...");
    // The file is on disk by now, but the store takes its path only after the dialog's time is
    // over.
    EXPECT_EQ(state().fileState->currentFilePath, "");
    // Reaches 2000 ms, the first moment at which the notice may replace the dialog.
    m_clock.advance(milliseconds(1));
    ASSERT_TRUE(eventually([&] { return noticeText() == "Show Saved"; }));
    EXPECT_EQ(waitingMessage(), "");

    EXPECT_EQ(state().fileState->currentFilePath, written.string());
    EXPECT_EQ(state().fileState->manifest.fileName, "Gala");
    EXPECT_FALSE(context().autoBackup().getUnsavedChangesStatus());
    EXPECT_FALSE(fs::exists(chosen));
    // Reads the written file back through the storage, so the name is proven in the file's own
    // manifest and not just in the store.
    const ShowfileValidationResult validation = waitForResult(storage().validateShowfile(written));
    EXPECT_TRUE(validation.isValid);
    ASSERT_TRUE(validation.manifest);
    EXPECT_EQ(validation.manifest->fileName, "Gala");
    EXPECT_TRUE(eventually([&] { return textOf("fileManager.fileName") == "Gala"; }));
    EXPECT_EQ(textOf("fileManager.path"), QString::fromStdString(written.string()));
}

TEST_F(FileManagerTest, ARefusedFileGivesItsNoticeAndTheOpenShowStaysWhole)
{
    const fs::path gala = folder() / "Gala.tavrel";
    writeShowFile(gala);
    openThroughTheWindow(gala);
    // The refusals below prove something only if a show with content is open, so this stops the
    // test if the open failed.
    ASSERT_EQ(state().slidesState->slides.size(), 2u);
    const fs::path headshot =
        storage().activeShowPaths().headshots / (std::string(kHeadshotUid) + ".jpg");
    ASSERT_TRUE(fs::exists(headshot));
    const auto headshotBytes = fs::file_size(headshot);
    // Taken once, before the first refusal. Each row is compared with these same three, so a
    // change left behind by an earlier row fails as well.
    const auto slides = state().slidesState;
    const auto show = state().showState;
    const auto file = state().fileState;

    struct Case
    {
        const char *name;
        fs::path file;
        const char *notice;
    };
    const Case cases[] = {
        {"newer version", folder() / "Future.tavrel", kNewerShowfileMessage},
        {"zip without manifest", folder() / "Empty.tavrel", kInvalidShowfileMessage},
        {"text file", folder() / "Notes.tavrel", kInvalidShowfileMessage},
        {"slides that are not JSON", folder() / "BrokenSlides.tavrel", kInvalidShowfileMessage},
        {"show data in Deflate64", folder() / "Deflate64.tavrel", kInvalidShowfileMessage},
    };
    // The files are written by index into cases, so the calls must follow the order of the table.
    // Moving a row alone would pair a file's content with another row's name and notice. One
    // version above the current one is the only content here that earns the "newer" message.
    writeShowFile(cases[0].file, ShowFileContents{.fileVersion = kCurrentShowFileVersion + 1});
    writeZipWithoutManifest(cases[1].file);
    std::ofstream(cases[2].file) << "Act one, scene two";
    // The object is cut off after its opening braces, so the entry is present in the archive but
    // cannot be parsed.
    writeWithEntryReplaced(gala, cases[3].file, "slidedata.json", "{\"slides\": {");
    writeWithEntryInDeflate64(gala, cases[4].file, "showdata.json");

    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        click("home.rail.fileManager");
        m_panels.queueOpenFile(row.file.string());
        click("fileManager.open");
        ASSERT_TRUE(eventually([&] { return shown("dialog.alert") != nullptr; }));
        // The open goes on only after this question is answered with "Yes"; the refusal is what
        // follows.
        pressAlertButton("Yes");
        ASSERT_TRUE(eventuallyAdvancing([&] { return noticeText() == row.notice; }));
        EXPECT_TRUE(shown("notice.icon"));
        EXPECT_EQ(state().slidesState, slides);
        EXPECT_EQ(state().showState, show);
        EXPECT_EQ(state().fileState, file);
        // The open show's media lie in the storage's active folder, so a refused file must not
        // have cleared or overwritten them on its way to being refused.
        ASSERT_TRUE(fs::exists(headshot));
        EXPECT_EQ(fs::file_size(headshot), headshotBytes);
        // Four rows in succession expect the same message. A notice left standing would satisfy
        // the next row's wait before its file had been refused.
        dismissNotices();
    }
    // The open show's media are still the ones it names.
    const std::vector<std::string> media = [&] {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(storage().activeShowPaths().headshots))
            names.push_back(entry.path().filename().string());
        return names;
    }();
    // The whole listing is compared, so a stray file brought in by a refused show fails here just
    // as a lost headshot does.
    EXPECT_EQ(media, std::vector<std::string>{std::string(kHeadshotUid) + ".jpg"});
}

TEST_F(FileManagerTest, SavingIntoAReadOnlyFolderShowsTheSaveErrorAndTheShowStaysUnsaved)
{
    const ReadOnlyFolder locked(folder() / "locked");
    if (!locked.isReadOnly())
        GTEST_SKIP() << "no way to make a folder read-only here (root without a private mount "
                        "namespace)";
    SlideModel slide;
    slide.uid = "slide-1";
    store().dispatch(AddNewSlide{slide});
    // Establishes that the show is unsaved beforehand; otherwise the same check after the failed
    // save would not show that the flag was kept.
    ASSERT_TRUE(context().autoBackup().getUnsavedChangesStatus());
    m_panels.queueSavePath((folder() / "locked" / "Gala").string());

    click("fileManager.saveAs");
    ASSERT_TRUE(eventuallyAdvancing([&] {
        return textOf("dialog.alert.text") ==
               "Uh oh, an error occured whilst saving the file. Please try again.";
    }));
    pressAlertButton("Okay");
    ASSERT_TRUE(eventually([&] { return !shown("dialog.alert"); }));

    EXPECT_TRUE(context().autoBackup().getUnsavedChangesStatus());
    // A failed target must not become the show's path.
    EXPECT_EQ(state().fileState->currentFilePath, "");
    // No partial or temporary file may remain in the folder either.
    EXPECT_TRUE(fs::is_empty(folder() / "locked"));
    EXPECT_EQ(textOf("fileManager.fileName"), "Untitled Show");
}

} // namespace
} // namespace tavrel::testing
