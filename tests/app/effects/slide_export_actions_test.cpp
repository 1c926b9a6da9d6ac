/*
 * Runs the slide export from the folder panel to the written JPEG files, and checks the dialogs,
 * the folder's content and the settings remembered for next time. An export passes through the
 * panel, the options, an optional clearing of old pictures, the writing under a progress dialog,
 * and finally a notice. The scripted panel and dialogs answer from queues, which have to be filled
 * before the action is dispatched. The failure tests stop the export at one stage and check that
 * later stages left no trace. The last tests call the functions that read and write the settings
 * file directly.
 */
#include "app/effects/export/slide_export_actions.h"

#include "app/effects/editor/tool_slide_actions.h"
#include "app/store/common_actions.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/orvant_settings/orvant_settings_actions.h"
#include "core/slide_export/slide_file_names.h"
#include "showfile_test_support.h"
#include "support/exported_slides.h"
#include "support/file_size_limit.h"
#include "support/jpeg_probe.h"
#include "support/scripted_slide_export_dialogs.h"
#include "support/unreadable_folder.h"

#include <QImage>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fstream>

namespace tavrel::testing {
namespace {

class SlideExportActionsTest : public ShowfileFlowTest
{
protected:
    void SetUp() override
    {
        ShowfileFlowTest::SetUp();
        fs::create_directories(folder());
    }
    // Runs before the store is made, so the export action finds the scripted dialogs in its
    // services. The store gets a pointer to the fixture's member, not a copy.
    void extendServices(AppStoreServices &services) override
    {
        services.slideExportDialogs = &exportDialogs;
    }

    fs::path folder() const { return scratch() / "export"; }

    // Replaces the whole slide map in one dispatch. The slides may come in any order, since each
    // carries its own index.
    void useSlides(const std::vector<SlideModel> &slides,
                   SlideOrientation orientation = SlideOrientation::landscape)
    {
        SlideMap map;
        for (const SlideModel &slide : slides)
            map.insert(slide.uid, slide);
        store().dispatch(UpdateSlideOrientation{map, orientation});
    }

    // Chooses the folder in the panel and runs the export with the options as they open.
    void exportTo(const fs::path &chosen)
    {
        window.filePanels.queueDirectory(chosen.string());
        dispatchAndDrive(exportSlidesToImages());
    }

    // Refers into the current state, so tests that need the settings from before an export copy
    // them.
    const LastOrvantExportSettingsModel &lastSettings()
    {
        return state().orvantSettingsState->lastExportSettings;
    }

    // The raw text on disk, unparsed, so that a test can tell an untouched file from one that
    // merely reads back equal.
    std::string settingsFileText()
    {
        return bytesOf(storage().getOrvantLastExportSettingsFile()).toStdString();
    }

    // Exports into folder() asking to clear it first, and gives the text of the one alert
    // shown ("" when there is not exactly one).
    std::string alertOfAClearingExport()
    {
        exportDialogs.queueExport(
            [](SlideExportPreDialogResult &result) { result.clearExisting = true; });
        // The answer is queued up front because exportTo() returns only once the whole action,
        // including its alert, has ended.
        window.dialogs.queueAlertAnswer(0);
        exportTo(folder());
        return window.dialogs.alerts.size() == 1 ? window.dialogs.alerts[0].content.text : "";
    }

    ScriptedSlideExportDialogs exportDialogs;
};

TEST_F(SlideExportActionsTest, ALandscapeDeckIsExportedAndItsFolderRemembered)
{
    // Given out of order on purpose: the indexes 1, 0 and 2 must lead to the order a, b, c in the
    // options dialog and in the file names.
    useSlides({boxSlide("b", 1, ""), boxSlide("a", 0, "Intro"), boxSlide("c", 2, "a/b:c")});
    exportTo(folder());

    ASSERT_EQ(window.filePanels.directoryCalls, std::vector<std::string>{"Choose"});
    // Nothing has been exported yet, so there is no remembered folder to start in.
    EXPECT_EQ(window.filePanels.directoryStarts.front(), std::nullopt);
    ASSERT_EQ(exportDialogs.preDialogCalls.size(), 1u);
    const PreDialogCall &call = exportDialogs.preDialogCalls.front();
    EXPECT_EQ(call.destinationPath, folder().string());
    ASSERT_EQ(call.slides.size(), 3u);
    EXPECT_EQ(call.slides[0].uid, "a");
    EXPECT_EQ(call.slides[2].uid, "c");

    // A file name is the slide's place counted from 1 in three digits, an underscore and the
    // slide's name. The unnamed second slide gives just "002", and the characters "/" and ":" in
    // "a/b:c" turn into underscores.
    EXPECT_EQ(filesIn(folder()),
              (std::set<std::string>{"001_Intro.jpeg", "002.jpeg", "003_a_b_c.jpeg"}));
    const QByteArray first = bytesOf(folder() / "001_Intro.jpeg");
    const QImage image = QImage::fromData(first, "JPEG");
    ASSERT_EQ(image.size(), QSize(1920, 1080));
    // The two points are the centres of the top left and bottom right quarters of 1920 by 1080:
    // one inside the box, one on the bare slide. JPEG is lossy, hence near and not equal.
    expectNear(image.pixel(480, 270), kBoxBlue);
    expectNear(image.pixel(1440, 810), kSlideRed);
    // The quantisation table shows which quality the encoder really used, here 90 with the options
    // left as they opened. Sorting both sides keeps the order of the entries out of the
    // comparison.
    EXPECT_EQ(sortedQuantisationTable(first), expectedLuminanceTable(90));

    ASSERT_EQ(exportDialogs.progressDialogs.size(), 1u);
    const ProgressDialogRecord &progress = *exportDialogs.progressDialogs.front();
    EXPECT_EQ(progress.slideNames.front(), "Intro");
    // The panel moved on while the slides were written off the UI thread.
    EXPECT_EQ(progress.slideNames.back(), "a/b:c");
    EXPECT_FALSE(progress.open);
    // Closed once, not merely closed: a second close on another path would show here.
    EXPECT_EQ(progress.closeCalls, 1);
    EXPECT_EQ(window.notices.messages(), std::vector<std::string>{"Slides exported successfully."});

    // The settings exist twice, in the state and in the file, and both must agree after a
    // successful export.
    EXPECT_EQ(lastSettings().exportDirectory, folder().string());
    EXPECT_EQ(settingsFileText(), lastSettings().toJson());
    EXPECT_EQ(readLastExportSettings(storage()), lastSettings());

    // The next export's panel starts in the folder.
    exportTo(folder());
    ASSERT_EQ(window.filePanels.directoryStarts.size(), 2u);
    EXPECT_EQ(window.filePanels.directoryStarts[1], folder().string());
    EXPECT_EQ(exportDialogs.preDialogCalls[1].lastSettings.exportDirectory, folder().string());
}

TEST_F(SlideExportActionsTest, APortraitShowExportsUprightPictures)
{
    // Turning the standard size swaps its sides, giving pictures of 1080 by 1920.
    const SlideSizeModel portrait =
        SlideSizeModel::standard().orientated(SlideOrientation::portrait);
    useSlides({boxSlide("a", 0, "Intro", portrait)}, SlideOrientation::portrait);
    exportTo(folder());
    const QImage image(QString::fromStdString((folder() / "001_Intro.jpeg").string()));
    ASSERT_EQ(image.size(), QSize(1080, 1920));
    // Both points lie at a quarter of the width, at a quarter and three quarters of the height, so
    // a picture laid out sideways would miss the box or the slide colour.
    expectNear(image.pixel(270, 480), kBoxBlue);
    expectNear(image.pixel(270, 1440), kSlideRed);
}

TEST_F(SlideExportActionsTest, TheOptionsChosenAreUsedAndRemembered)
{
    useSlides({boxSlide("a", 0, "Intro"), boxSlide("b", 1, "Two"), boxSlide("c", 2, "Three")});
    // Plain text instead of a picture makes it obvious below whether the existing file was
    // touched.
    std::ofstream(folder() / "001_Intro.jpeg") << "kept";
    exportDialogs.queueExport([](SlideExportPreDialogResult &result) {
        result.compressionRatio = 30;
        result.overwriteExisting = false;
        result.interpolationType = ImageInterpolationType::nearest;
        result.slideIds = {"a", "c"};
        // One id matches no slide; it must be remembered as given and must not disturb the export.
        result.disabledSlideIds = {"b", "deleted-slide"};
    });
    exportTo(folder());

    // With overwriting off, the taken name gets " copy" added. Slide c stays 003 although b is
    // left out: the number is the place in the show, not in the selection.
    EXPECT_EQ(filesIn(folder()),
              (std::set<std::string>{"001_Intro.jpeg", "001_Intro copy.jpeg", "003_Three.jpeg"}));
    EXPECT_EQ(bytesOf(folder() / "001_Intro.jpeg"), "kept");
    EXPECT_EQ(sortedQuantisationTable(bytesOf(folder() / "003_Three.jpeg")),
              expectedLuminanceTable(30));

    // Starts from the defaults, so a setting that was not chosen here must still have its default
    // value.
    LastOrvantExportSettingsModel expected;
    expected.exportDirectory = folder().string();
    expected.compressionRatio = 30;
    expected.overwriteExisting = false;
    expected.interpolationType = ImageInterpolationType::nearest;
    expected.disabledSlideIds = {"b", "deleted-slide"};
    EXPECT_EQ(lastSettings(), expected);
    EXPECT_EQ(readLastExportSettings(storage()), expected);
}

TEST_F(SlideExportActionsTest, ClearingDeletesOnlyTheExportsOwnPictures)
{
    useSlides({boxSlide("a", 0, "Intro")});
    // The first three names begin with a slide number and end in .jpg or .jpeg, so they are to be
    // deleted. The others must stay: "IMG_0001.JPG" has its digits in the wrong place, and
    // "001_Intro.png" has the wrong extension.
    for (const char *name : {"001_Intro.jpeg", "0012_Old slide.jpg", "004 copy.jpeg", "holiday.jpg",
                             "b.JPEG", "IMG_0001.JPG", "001_Intro.png", "notes.txt"})
        std::ofstream(folder() / name) << "old";
    fs::create_directories(folder() / "sub");
    // This name would match too, but clearing must not go down into subfolders.
    std::ofstream(folder() / "sub" / "002_Two.jpeg") << "old";
    exportDialogs.queueExport([](SlideExportPreDialogResult &result) {
        result.clearExisting = true;
        // With overwriting off, an old file still present would push the new one to "001_Intro
        // copy.jpeg". The plain name below therefore shows that clearing came before writing.
        result.overwriteExisting = false;
    });
    exportTo(folder());

    EXPECT_EQ(filesIn(folder()),
              (std::set<std::string>{"001_Intro.jpeg", "holiday.jpg", "b.JPEG", "IMG_0001.JPG",
                                     "001_Intro.png", "notes.txt", "sub"}));
    EXPECT_TRUE(fs::exists(folder() / "sub" / "002_Two.jpeg"));
    EXPECT_EQ(QImage::fromData(bytesOf(folder() / "001_Intro.jpeg")).size(), QSize(1920, 1080));

    ASSERT_GE(window.waitingDialogs.records->size(), 1u);
    const WaitingDialogRecord &waiting = window.waitingDialogs.record(0);
    EXPECT_EQ(waiting.message, "Deleting existing jpg files from folder..");
    // closedAt is empty while the dialog is open, so this must hold before it is dereferenced.
    ASSERT_TRUE(waiting.closedAt);
    // Deleting a few tiny files takes next to no time; the dialog must nevertheless stay up for
    // two seconds, measured on the fake clock.
    EXPECT_GE(*waiting.closedAt - waiting.openedAt, 2000ms);
    EXPECT_EQ(window.waitingDialogs.openCount(), 0u);
}

// Duplicated slides grow their names by " copy" until their files' names are at the file
// system's limit; exporting again over the same folder replaces every one of them.
TEST_F(SlideExportActionsTest, SlidesDuplicatedToNamesAtTheLimitAreExportedAgainOverThemselves)
{
    // With a limit of 255 bytes, "001_" plus 240 letters plus ".jpeg" makes 249, and the first
    // copy 254. The next three would need 259, 264 and 269 bytes, so they have to be shortened to
    // the limit.
    useSlides({boxSlide("a", 0, std::string(240, 'N'))});
    store().dispatch(SelectSlide{"a"});
    for (int copy = 0; copy < 4; ++copy) {
        dispatchAndDrive(duplicateSlide());
        // Selecting the newest copy makes the next duplicate grow from it, so the names get longer
        // with each round.
        store().dispatch(SelectSlide{state().slidesState->slides.keys().back()});
    }
    for (int run = 0; run < 2; ++run) {
        exportDialogs.queueExport(
            [](SlideExportPreDialogResult &result) { result.overwriteExisting = true; });
        exportTo(folder());
    }
    EXPECT_EQ(window.notices.messages(),
              (std::vector<std::string>(2, "Slides exported successfully.")));
    const std::set<std::string> files = filesIn(folder());
    // Five slides, five files after two runs: shortened names must stay distinct within a run and
    // come out the same in the next one.
    ASSERT_EQ(files.size(), 5u);
    const std::size_t limit = maxFileNameBytes(folder());
    const auto atTheLimit = [&](const std::string &file) { return file.size() == limit; };
    EXPECT_EQ(std::ranges::count_if(files, atTheLimit), 3);
    for (const std::string &file : files) {
        SCOPED_TRACE(file.size());
        EXPECT_EQ(QImage::fromData(bytesOf(folder() / file)).size(), QSize(1920, 1080));
    }
}

// The error notice of a failed export: what failed and why, never "done".
::testing::AssertionResult tellsTheFailureWithItsReason(const std::string &message,
                                                        const std::string &reason)
{
    // The opening is fixed, while the reason may stand anywhere in the message, so other details
    // can come before or after it.
    const std::string start = "The slides could not be exported. ";
    if (message.starts_with(start) && message.find(reason) != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the notice reads \"" << message << '"';
}

// A folder removed after it was chosen, with or without clearing it first: the user is told it
// is gone before any progress shows, nothing is written or created, and the folder is not
// remembered.
TEST_F(SlideExportActionsTest, AFolderRemovedAfterChoosingItIsNamedAndNothingExported)
{
    useSlides({boxSlide("a", 0, "Intro")});
    const LastOrvantExportSettingsModel before = lastSettings();
    for (const bool clearing : {false, true}) {
        SCOPED_TRACE(clearing);
        window.dialogs.alerts.clear();
        // The previous round removed the folder, so it has to be there again to be chosen.
        fs::create_directories(folder());
        // The change runs while the options are being answered, which puts the removal after the
        // folder was chosen and before the export uses it.
        exportDialogs.queueExport([this, clearing](SlideExportPreDialogResult &result) {
            result.clearExisting = clearing;
            fs::remove_all(folder());
        });
        window.dialogs.queueAlertAnswer(0);
        exportTo(folder());

        ASSERT_EQ(window.dialogs.alerts.size(), 1u);
        EXPECT_EQ(window.dialogs.alerts[0].content.text,
                  "The folder \"" + folder().string() +
                      "\" no longer exists, so no slides were exported. Please choose another "
                      "folder.");
        EXPECT_FALSE(fs::exists(folder()));
        EXPECT_TRUE(exportDialogs.progressDialogs.empty());
        // Holds for the clearing round too, so the missing folder must be noticed before the
        // clearing opens its busy dialog.
        EXPECT_TRUE(window.waitingDialogs.records->empty());
        EXPECT_TRUE(window.notices.shown.empty());
        EXPECT_EQ(lastSettings(), before);
    }
    // A failure the user is told about counts as handled and must not also reach the store's error
    // handler.
    EXPECT_TRUE(errors.entries.empty());
}

TEST_F(SlideExportActionsTest, AFolderThatCannotBeWrittenEndsWithTheErrorNotice)
{
    useSlides({boxSlide("a", 0, "Intro"), boxSlide("b", 1, "Two")});
    const LastOrvantExportSettingsModel before = lastSettings();
    // An ordinary file taken as the folder passes a check for existence, and writing below it
    // fails even for root, which folder permissions would not ensure.
    std::ofstream(folder() / "plain") << "x";
    exportTo(folder() / "plain");

    // Unlike with a removed folder, this failure appears during the writing, so a progress dialog
    // did open and has to be closed again.
    ASSERT_EQ(exportDialogs.progressDialogs.size(), 1u);
    EXPECT_FALSE(exportDialogs.progressDialogs.front()->open);
    ASSERT_EQ(window.notices.shown.size(), 1u);
    EXPECT_TRUE(tellsTheFailureWithItsReason(window.notices.messages()[0], "Not a directory"));
    EXPECT_EQ(window.notices.shown.front().notice.kind, NoticeKind::error);
    EXPECT_EQ(lastSettings(), before);
    // The settings are to be remembered after a successful export only, neither in the state nor
    // on disk before that.
    EXPECT_FALSE(fs::exists(storage().getOrvantLastExportSettingsFile()));
    EXPECT_TRUE(errors.entries.empty());
}

TEST_F(SlideExportActionsTest, AFullDiskEndsWithTheErrorNoticeAndNoPictureCutShort)
{
    useSlides({boxSlide("a", 0, "Intro"), boxSlide("b", 1, "Two")});
    std::ofstream(folder() / "001_Intro.jpeg") << "the picture of the last export";
    {
        // Stands in for a full disk: a write past 4096 bytes fails with the system's "File too
        // large". The braces lift the limit before the checks run.
        const FileSizeLimit limit(4096);
        exportTo(folder());
    }
    ASSERT_EQ(window.notices.shown.size(), 1u);
    EXPECT_TRUE(tellsTheFailureWithItsReason(window.notices.messages()[0], "File too large"));
    // Opening the old picture for writing would already have emptied it, so it survives only if
    // the new one is completed elsewhere first.
    EXPECT_EQ(bytesOf(folder() / "001_Intro.jpeg"), "the picture of the last export");
    // No picture fits under the limit: none is written, and nothing is left beside them.
    EXPECT_EQ(filesIn(folder()), (std::set<std::string>{"001_Intro.jpeg"}));
    EXPECT_FALSE(fs::exists(storage().getOrvantLastExportSettingsFile()));
}

// Clearing a folder that cannot be listed names the folder, and nothing is exported into it.
TEST_F(SlideExportActionsTest, AFolderThatCannotBeListedForClearingIsNamedAndNothingExported)
{
    useSlides({boxSlide("a", 0, "Intro")});
    const LastOrvantExportSettingsModel before = lastSettings();
    const UnreadableFolder locked(folder());
    // Root can list a folder whatever its permissions are, so under such a user the case cannot be
    // set up and is skipped.
    if (!locked.isUnreadable())
        GTEST_SKIP() << "no way to make a folder unreadable here";
    EXPECT_EQ(alertOfAClearingExport(),
              "The folder \"" + folder().string() +
                  "\" could not be read. Please check that it still exists and that you are "
                  "allowed to open it.");
    EXPECT_TRUE(exportDialogs.progressDialogs.empty());
    EXPECT_TRUE(window.notices.shown.empty());
    EXPECT_EQ(lastSettings(), before);
    EXPECT_TRUE(errors.entries.empty());
}

// A picture that cannot be deleted (even by root) while it is marked immutable.
class ImmutableFile final
{
public:
    // m_set records whether the flag really took hold. Setting it can fail for want of privilege
    // or support in the file system, and the test then skips.
    explicit ImmutableFile(fs::path file) : m_file(std::move(file)) { m_set = setFlag(true); }
    ~ImmutableFile()
    {
        // While immutable, the file could not be removed along with the scratch folder, so the
        // flag is taken off again, but only if this object set it.
        if (m_set)
            setFlag(false);
    }
    // With a copy, the first one destroyed would clear the flag while the other still relied on
    // it.
    ImmutableFile(const ImmutableFile &) = delete;
    ImmutableFile &operator=(const ImmutableFile &) = delete;
    bool isSet() const { return m_set; }

private:
    bool setFlag(bool on) const
    {
        // Reading is enough for these requests, and an immutable file cannot be opened for
        // writing, so clearing the flag would fail with any other mode.
        const int fd = ::open(m_file.c_str(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        // The present flags are read first and one bit is changed in them; writing the immutable
        // bit alone would drop the file's other flags.
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    fs::path m_file;
    bool m_set = false;
};

TEST_F(SlideExportActionsTest, PicturesThatCannotBeDeletedAreNamedAndNothingExported)
{
    useSlides({boxSlide("a", 0, "Intro")});
    std::ofstream(folder() / "001_Old.jpeg") << "old";
    std::ofstream(folder() / "002_Old.jpeg") << "old";
    // Made after the file has its content, since nothing can be written to it from here on.
    const ImmutableFile kept(folder() / "002_Old.jpeg");
    if (!kept.isSet())
        GTEST_SKIP() << "the file system cannot keep a file from being deleted";
    EXPECT_EQ(alertOfAClearingExport(),
              "Not every picture in the folder \"" + folder().string() +
                  "\" could be deleted, so no slides were exported. Please check that you are "
                  "allowed to change the folder.");
    // The busy dialog had closed before.
    ASSERT_EQ(window.waitingDialogs.records->size(), 1u);
    EXPECT_TRUE(window.waitingDialogs.record(0).closedAt);
    EXPECT_TRUE(exportDialogs.progressDialogs.empty());
    // The first picture is gone and the second remains, so one failed deletion neither stops the
    // others nor brings them back. No new "001_Intro.jpeg" was written either.
    EXPECT_EQ(filesIn(folder()), std::set<std::string>{"002_Old.jpeg"});
    EXPECT_TRUE(errors.entries.empty());
}

TEST_F(SlideExportActionsTest, CancellingThePanelOrTheOptionsDoesNothing)
{
    useSlides({boxSlide("a", 0, "Intro")});
    // An empty choice stands for a cancelled panel; the options must then never open.
    window.filePanels.queueDirectory(std::nullopt);
    dispatchAndDrive(exportSlidesToImages());
    EXPECT_TRUE(exportDialogs.preDialogCalls.empty());

    exportDialogs.queueCancel();
    exportTo(folder());
    // This counts both attempts together: the cancelled panel added no call, the cancelled options
    // one.
    EXPECT_EQ(exportDialogs.preDialogCalls.size(), 1u);
    EXPECT_TRUE(exportDialogs.progressDialogs.empty());
    EXPECT_TRUE(filesIn(folder()).empty());
    EXPECT_TRUE(window.notices.shown.empty());
    // Choosing a folder is not enough for it to be remembered; the export has to run.
    EXPECT_EQ(lastSettings(), LastOrvantExportSettingsModel{});
}

TEST_F(SlideExportActionsTest, ARememberedFolderThatIsGoneGivesNoStartFolder)
{
    LastOrvantExportSettingsModel settings;
    // This folder is never created, so the remembered path exists in the settings alone.
    settings.exportDirectory = (scratch() / "gone").string();
    store().dispatch(SetOrvantLastExportSettings{settings});
    // Cancelling ends the action at once; the start folder has been recorded by then.
    window.filePanels.queueDirectory(std::nullopt);
    dispatchAndDrive(exportSlidesToImages());
    ASSERT_EQ(window.filePanels.directoryStarts.size(), 1u);
    EXPECT_EQ(window.filePanels.directoryStarts.front(), std::nullopt);
}

TEST_F(SlideExportActionsTest, TheSettingsFileIsReadBackAndAnUnreadableOneGivesTheDefaults)
{
    EXPECT_EQ(readLastExportSettings(storage()), LastOrvantExportSettingsModel{});
    const fs::path file = storage().getOrvantLastExportSettingsFile();
    fs::create_directories(file.parent_path());
    // Text that is not valid JSON must give the defaults like a missing file, not an exception.
    std::ofstream(file) << "{ not json";
    EXPECT_EQ(readLastExportSettings(storage()), LastOrvantExportSettingsModel{});

    LastOrvantExportSettingsModel settings;
    settings.exportDirectory = "/shows/finale";
    settings.compressionRatio = 40;
    // Writes over the broken file, so saving must not depend on the old content being readable.
    writeLastExportSettings(storage(), settings);
    EXPECT_EQ(readLastExportSettings(storage()), settings);
}

TEST_F(SlideExportActionsTest, AFailedSettingsWriteLeavesTheOldFileWhole)
{
    LastOrvantExportSettingsModel old;
    old.exportDirectory = "/shows/opening-night";
    writeLastExportSettings(storage(), old);
    const std::string oldText = settingsFileText();

    LastOrvantExportSettingsModel next = old;
    // The 200 letters alone exceed the 40 bytes allowed below, so the write is bound to fail
    // whatever else the text holds.
    next.exportDirectory = "/shows/" + std::string(200, 'x');
    {
        const FileSizeLimit limit(40);
        // Writing reports its failure by throwing, while reading falls back to the defaults.
        EXPECT_THROW(writeLastExportSettings(storage(), next), std::runtime_error);
    }
    // The raw text is compared first, because a damaged file could otherwise hide behind the
    // defaults that reading gives.
    EXPECT_EQ(settingsFileText(), oldText);
    EXPECT_EQ(readLastExportSettings(storage()), old);
}

} // namespace
} // namespace tavrel::testing
