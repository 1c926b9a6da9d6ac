#include "app/effects/backup/unsaved_status.h"
#include "app/effects/close/application_close.h"
#include "app/effects/file/opened_file_actions.h"
#include "app/effects/file/showfile_actions.h"
#include "app/effects/media/headshot_actions.h"
#include "app/store/common_actions.h"
#include "app/store/config_editor/config_editor_actions.h"
#include "app/store/nav/nav_actions.h"
#include "app/store/show/show_actions.h"
#include "app/store/slides/slides_actions.h"
#include "app/utils/element_ops_test_support.h"
#include "core/image_compressor/image_fixtures.h"
#include "core/storage/file_io.h"
#include "core/zip/zip_writer.h"
#include "showfile_test_support.h"
#include "support/broken_show_files.h"
#include "support/file_size_limit.h"
#include "support/immutable_folder.h"

#include "tavrel_version.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace tavrel::testing {
namespace {

class ShowfileActionsTest : public ShowfileFlowTest
{
protected:
    void SetUp() override
    {
        ShowfileFlowTest::SetUp();
        addSlideWithBox();
    }

    // Saves the show as a new file through the save panel.
    bool saveAs(const fs::path &chosen)
    {
        window.filePanels.queueSavePath(chosen.string());
        return run(saveShowfileAs(store()));
    }

    bool openFile(const fs::path &file)
    {
        OpenShowfileSource source;
        source.sourceFile = file;
        return run(openShowfileFrom(store(), source));
    }

    ManifestModel manifestOf(const fs::path &file)
    {
        const ShowfileValidationResult validation = awaitFuture(storage().validateShowfile(file));
        if (!validation.isValid || !validation.manifest)
            throw std::runtime_error(file.string() + " does not validate");
        return *validation.manifest;
    }

    const WaitingDialogRecord &lastWaitingDialog() const
    {
        return window.waitingDialogs.records->back();
    }
};

TEST_F(ShowfileActionsTest, SaveAsGalaWritesAValidShowFileUnderSavingThenSaysShowSaved)
{
    ASSERT_TRUE(saveAs(scratch() / "Gala"));

    const fs::path file = scratch() / "Gala.tavrel";
    const ManifestModel written = manifestOf(file);
    EXPECT_EQ(written.fileName, "Gala");
    EXPECT_EQ(written.modified, "");
    EXPECT_EQ(written.created.substr(0, 11), "2024-03-01T");
    EXPECT_EQ(written.fileVersion, 4);
    EXPECT_EQ(written.createdByVersion, kApplicationVersion);
    EXPECT_FALSE(written.showId.empty());
    EXPECT_FALSE(written.isDemoShow);

    ASSERT_EQ(window.filePanels.saveCalls.size(), 1u);
    EXPECT_EQ(window.filePanels.saveCalls[0].fileTypes[0].label, "Tavrel Show File");
    EXPECT_EQ(window.filePanels.saveCalls[0].suggestedName, std::nullopt);
    ASSERT_EQ(window.waitingDialogs.records->size(), 1u);
    const WaitingDialogRecord &saving = lastWaitingDialog();
    EXPECT_EQ(saving.message, "Saving...");
    ASSERT_TRUE(saving.closedAt);
    EXPECT_GE(*saving.closedAt - saving.openedAt, 2000ms);
    ASSERT_EQ(window.notices.shown.size(), 1u);
    EXPECT_EQ(window.notices.shown[0].notice.message, "Show Saved");
    EXPECT_EQ(window.notices.shown[0].notice.kind, NoticeKind::plain);
    EXPECT_GE(window.notices.shown[0].shownAt, *saving.closedAt);

    EXPECT_EQ(state().fileState->currentFilePath, file.string());
    ManifestModel held = state().fileState->manifest;
    // Only the writer puts the validation text in.
    EXPECT_EQ(held.validationKey, "");
    held.validationKey = written.validationKey;
    EXPECT_EQ(held, written);
    EXPECT_EQ(statusText(), "unsavedChanges=false");
    EXPECT_FALSE(autoBackup().isPeriodicBackupRunning());
}

TEST_F(ShowfileActionsTest, SaveAsSetsTheExtensionAndKeepsOrMintsTheShowId)
{
    struct Case
    {
        std::string chosen;
        std::string written;
        // show.tavrel exists by the second row, and the panel named another file.
        bool asked;
    };
    for (const Case &c : {Case{"show.txt", "show.tavrel", false}, Case{"show", "show.tavrel", true},
                          Case{"other.tavrel", "other.tavrel", false}}) {
        SCOPED_TRACE(c.chosen);
        const std::size_t alertsBefore = window.dialogs.alerts.size();
        if (c.asked)
            window.dialogs.queueAlertAnswer(1);
        ASSERT_TRUE(saveAs(scratch() / c.chosen));
        EXPECT_EQ(window.dialogs.alerts.size(), alertsBefore + (c.asked ? 1 : 0));
        EXPECT_TRUE(fs::exists(scratch() / c.written));
        if (c.chosen != c.written) {
            EXPECT_FALSE(fs::exists(scratch() / c.chosen));
        }
        EXPECT_EQ(state().fileState->currentFilePath, (scratch() / c.written).string());
    }
    // The first save-as minted the id; later ones keep it.
    const std::string showId = state().fileState->manifest.showId;
    EXPECT_FALSE(showId.empty());
    EXPECT_EQ(manifestOf(scratch() / "show.tavrel").showId, showId);
    EXPECT_EQ(manifestOf(scratch() / "other.tavrel").showId, showId);
}

// The save panel asks before replacing the file it gives; one that it never named (the name
// chosen had another extension) is asked about before it is written over.
TEST_F(ShowfileActionsTest, SaveAsAsksBeforeReplacingAShowFileThePanelDidNotName)
{
    const fs::path gala = writeShowFile("Gala");
    struct Case
    {
        std::string label;
        std::optional<int> answer;
        bool replaced;
    };
    for (const Case &c : {Case{"Cancel", 0, false}, Case{"dismissed", std::nullopt, false},
                          Case{"Replace", 1, true}}) {
        SCOPED_TRACE(c.label);
        window.dialogs.alerts.clear();
        window.waitingDialogs.records->clear();
        window.dialogs.queueAlertAnswer(c.answer);
        EXPECT_EQ(saveAs(scratch() / "Gala.txt"), c.replaced);

        ASSERT_EQ(window.dialogs.alerts.size(), 1u);
        const AlertContent &asked = window.dialogs.alerts[0].content;
        EXPECT_EQ(asked.title, "Replace Show File");
        EXPECT_EQ(asked.text, "Gala.tavrel already exists. Do you want to replace it?");
        EXPECT_EQ(asked.buttons, (std::vector<std::string>{"Cancel", "Replace"}));
        EXPECT_TRUE(asked.barrierDismissible);
        EXPECT_FALSE(fs::exists(scratch() / "Gala.txt"));
        EXPECT_EQ(manifestOf(gala).showId == "show-Gala", !c.replaced);
        EXPECT_EQ(window.waitingDialogs.records->empty(), !c.replaced);
        EXPECT_EQ(state().fileState->currentFilePath, c.replaced ? gala.string() : "");
    }

    // The panel's own choice of the existing file: the panel asked, so nothing more is.
    window.dialogs.alerts.clear();
    ASSERT_TRUE(saveAs(gala));
    EXPECT_TRUE(window.dialogs.alerts.empty());
}

TEST_F(ShowfileActionsTest, SavingToTheCurrentFileStampsModifiedAndKeepsTheStoresManifest)
{
    ASSERT_TRUE(saveAs(scratch() / "Gala"));
    const ManifestModel before = state().fileState->manifest;
    moveBox(400);
    clock.advance(60s);
    ASSERT_TRUE(run(saveShowfile(store())));

    EXPECT_EQ(window.filePanels.saveCalls.size(), 1u);
    const ManifestModel written = manifestOf(scratch() / "Gala.tavrel");
    EXPECT_EQ(written.modified.size(), std::string("2024-03-01T19:31:00.000").size());
    EXPECT_NE(written.modified, "");
    EXPECT_EQ(written.created, before.created);
    EXPECT_EQ(state().fileState->manifest, before);
    EXPECT_EQ(window.notices.messages(), (std::vector<std::string>{"Show Saved", "Show Saved"}));
    EXPECT_EQ(statusText(), "unsavedChanges=false");
}

TEST_F(ShowfileActionsTest, SavingWithoutAFileOrAfterItWasDeletedAsksWhereToSave)
{
    // No file yet: the save panel, cancelled here.
    EXPECT_FALSE(run(saveShowfile(store())));
    EXPECT_EQ(window.filePanels.saveCalls.size(), 1u);
    EXPECT_TRUE(window.waitingDialogs.records->empty());
    EXPECT_TRUE(window.notices.shown.empty());

    ASSERT_TRUE(saveAs(scratch() / "Gala"));
    fs::remove(scratch() / "Gala.tavrel");
    window.filePanels.queueSavePath((scratch() / "Moved").string());
    EXPECT_TRUE(run(saveShowfile(store())));
    EXPECT_EQ(window.filePanels.saveCalls.size(), 3u);
    EXPECT_EQ(state().fileState->currentFilePath, (scratch() / "Moved.tavrel").string());
}

// A write that fails shows the save-error dialog; the new file is not left behind empty, and
// the show keeps its file and its unsaved changes.
TEST_F(ShowfileActionsTest, AFailedSaveAsLeavesNoEmptyFileAndKeepsTheOldPath)
{
    ASSERT_TRUE(saveAs(scratch() / "Gala"));
    moveBox(400);
    window.dialogs.queueAlertAnswer(0);
    // The file can be created, but the archive's temporary file beside it has too long a name.
    const fs::path tooLong = scratch() / std::string(240, 'x');
    EXPECT_FALSE(saveAs(tooLong));

    EXPECT_FALSE(fs::exists(fs::path(tooLong).replace_extension(".tavrel")));
    ASSERT_EQ(window.dialogs.alerts.size(), 1u);
    EXPECT_EQ(window.dialogs.alerts[0].content.text,
              "Uh oh, an error occured whilst saving the file. Please try again.");
    EXPECT_EQ(state().fileState->currentFilePath, (scratch() / "Gala.tavrel").string());
    EXPECT_EQ(state().fileState->manifest.fileName, "Gala");
    EXPECT_EQ(statusText(), "unsavedChanges=true");
    EXPECT_TRUE(autoBackup().isPeriodicBackupRunning());
    EXPECT_EQ(window.notices.messages(), std::vector<std::string>{"Show Saved"});
}

// A medium missing from the active show fails the write before packing: the user sees the
// save-error dialog (not a busy dialog that just goes) saying what is missing, a file created
// for it goes again, the saved file stays as it was and the show stays unsaved, for save and
// save as alike.
TEST_F(ShowfileActionsTest, AStagingErrorIsAFailedSaveTheUserIsTold)
{
    ASSERT_TRUE(saveAs(scratch() / "Gala"));
    const auto savedSize = fs::file_size(scratch() / "Gala.tavrel");
    SlideModel slide = state().slidesState->slides.at("s1");
    slide.backgroundRef = ImageRef{"missing-background", ".jpg"};
    store().dispatch(UpdateSlide{slide});
    const std::string saveError =
        "Uh oh, the file could not be saved because the show is missing the background of the "
        "slide \"Opening\". Choose it again and the show can be saved.";

    window.dialogs.queueAlertAnswer(0);
    EXPECT_FALSE(run(saveShowfile(store())));
    ASSERT_EQ(window.dialogs.alerts.size(), 1u);
    EXPECT_EQ(window.dialogs.alerts[0].content.text, saveError);
    EXPECT_TRUE(lastWaitingDialog().closedAt);
    EXPECT_EQ(fs::file_size(scratch() / "Gala.tavrel"), savedSize);

    window.filePanels.queueSavePath((scratch() / "Other").string());
    window.dialogs.queueAlertAnswer(0);
    EXPECT_FALSE(run(saveShowfileAs(store())));
    ASSERT_EQ(window.dialogs.alerts.size(), 2u);
    EXPECT_EQ(window.dialogs.alerts[1].content.text, saveError);
    EXPECT_FALSE(fs::exists(scratch() / "Other.tavrel"));

    EXPECT_EQ(state().fileState->currentFilePath, (scratch() / "Gala.tavrel").string());
    EXPECT_EQ(statusText(), "unsavedChanges=true");
    EXPECT_EQ(window.notices.messages(), std::vector<std::string>{"Show Saved"});
}

// A show file that came without an artist's photo opens all the same, and then no save can
// write it: the alert names the artist, whichever way the save comes, and the saved file stays
// as it was. Once a new photo is chosen the show saves again.
TEST_F(ShowfileActionsTest, ASaveAMissingPhotoStopsNamesTheArtistAndGoesOnceItIsChosenAgain)
{
    const fs::path photo = scratch() / "mira.jpg";
    const QByteArray jpeg = flatJpeg(300, 400);
    std::ofstream(photo, std::ios::binary).write(jpeg.constData(), jpeg.size());
    // A name from a file is shown as written, markup and all.
    const ActorModel mira{ActorRef{"artist-1"}, "Mira <i>Okafor</i>", ImageRef{"mira", ".jpg"}, {}};
    awaitFuture(StorageMedia::of(storage()).addHeadshot("mira", photo));
    store().dispatch(AddNewActors{{mira}});
    ASSERT_TRUE(saveAs(scratch() / "Gala"));
    const fs::path gala = scratch() / "Gala.tavrel";
    const QByteArray saved = readWholeFile(gala);
    fs::remove(*storage().getHeadshotFile(mira.headshotRef));
    moveBox(400);

    const std::string told = "Uh oh, the file could not be saved because the show is missing the "
                             "photo of the artist \"Mira <i>Okafor</i>\". Choose it again and the "
                             "show can be saved.";
    int windowClosed = 0;
    struct Flow
    {
        const char *label;
        // The alerts' answers in turn: the save error's "Okay" last.
        std::vector<int> answers;
        std::function<void()> save;
    };
    const std::vector<Flow> flows{
        {"save", {0}, [&] { EXPECT_FALSE(run(saveShowfile(store()))); }},
        {"save as",
         {0},
         [&] {
             window.filePanels.queueSavePath((scratch() / "Other").string());
             EXPECT_FALSE(run(saveShowfileAs(store())));
         }},
        {"the close's save",
         {2, 0},
         [&] { dispatchAndDrive(handleApplicationClose([&] { ++windowClosed; })); }},
    };
    for (const Flow &flow : flows) {
        SCOPED_TRACE(flow.label);
        window.dialogs.alerts.clear();
        for (const int answer : flow.answers)
            window.dialogs.queueAlertAnswer(answer);
        flow.save();
        ASSERT_EQ(window.dialogs.alerts.size(), flow.answers.size());
        EXPECT_EQ(window.dialogs.alerts.back().content.text, told);
        EXPECT_EQ(window.dialogs.alerts.back().content.buttons, std::vector<std::string>{"Okay"});
        EXPECT_EQ(readWholeFile(gala), saved);
        EXPECT_FALSE(fs::exists(scratch() / "Other.tavrel"));
        EXPECT_EQ(statusText(), "unsavedChanges=true");
    }
    EXPECT_EQ(windowClosed, 0);

    store().dispatch(SelectActor{mira.ref});
    dispatchAndDrive(updateActorHeadshot(photo));
    window.dialogs.alerts.clear();
    ASSERT_TRUE(run(saveShowfile(store())));
    EXPECT_TRUE(window.dialogs.alerts.empty());
    EXPECT_NE(readWholeFile(gala), saved);
    EXPECT_EQ(statusText(), "unsavedChanges=false");
}

// The alert names what refers to each missing file in the show's order: each artist's photo,
// each slide's background and a slide's pictures together, a slide without a name as the slide
// list names it; beyond six, the rest are counted.
TEST_F(ShowfileActionsTest, TheSaveErrorNamesWhatRefersToEachMissingFile)
{
    const auto picture = [](std::string_view path, const std::string &uid) {
        return ops_testing::box(path, 0, 0, 10, 10, ImageElementModel{ImageRef{uid, ".png"}});
    };
    const auto artists = [this](int count) {
        std::vector<ActorModel> actors;
        for (int i = 1; i <= count; ++i) {
            const std::string n = std::to_string(i);
            actors.push_back(
                {ActorRef{"artist-" + n}, "Artist " + n, ImageRef{"gone-" + n, ".jpg"}, {}});
        }
        store().dispatch(AddNewActors{actors});
    };
    struct Row
    {
        const char *label;
        std::function<void()> build;
        std::string missing;
        const char *pronoun;
    };
    const std::vector<Row> rows{
        {"a background, and pictures on an unnamed slide, one in a group",
         [&] {
             SlideModel opening = state().slidesState->slides.at("s1");
             opening.backgroundRef = ImageRef{"gone-background", ".jpg"};
             store().dispatch(UpdateSlide{opening});
             SlideModel second;
             second.uid = "s2";
             second.index = 1;
             second.elements = mapOf({picture("p", "gone-p"),
                                      ops_testing::group("g", 0, 0, {picture("g/q", "gone-q")})});
             store().dispatch(AddNewSlide{second});
         },
         "the background of the slide \"Opening\" and 2 pictures on the slide \"Slide 2\"", "them"},
        {"six artists' photos, all named", [&] { artists(6); },
         "the photo of the artist \"Artist 1\", the photo of the artist \"Artist 2\", the photo of "
         "the artist \"Artist 3\", the photo of the artist \"Artist 4\", the photo of the artist "
         "\"Artist 5\" and the photo of the artist \"Artist 6\"",
         "them"},
        {"eight artists' photos, the last three counted", [&] { artists(8); },
         "the photo of the artist \"Artist 1\", the photo of the artist \"Artist 2\", the photo of "
         "the artist \"Artist 3\", the photo of the artist \"Artist 4\", the photo of the artist "
         "\"Artist 5\" and 3 more",
         "them"},
        {"one picture",
         [&] {
             SlideModel opening = state().slidesState->slides.at("s1");
             opening.elements = mapOf({picture("p", "gone-p")});
             store().dispatch(UpdateSlide{opening});
         },
         "a picture on the slide \"Opening\"", "it"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        store().dispatch(CreateNewShowFile{});
        addSlideWithBox();
        row.build();
        window.dialogs.alerts.clear();
        window.dialogs.queueAlertAnswer(0);
        window.filePanels.queueSavePath((scratch() / "Gala").string());
        EXPECT_FALSE(run(saveShowfile(store())));
        ASSERT_EQ(window.dialogs.alerts.size(), 1u);
        EXPECT_EQ(window.dialogs.alerts[0].content.text,
                  "Uh oh, the file could not be saved because the show is missing " + row.missing +
                      ". Choose " + row.pronoun + " again and the show can be saved.");
    }
}

TEST_F(ShowfileActionsTest, AnExistingFileIsOnlyReplacedByASuccessfulWrite)
{
    const fs::path file = scratch() / "keep.tavrel";
    std::ofstream(file) << "earlier content";
    SlideModel slide = state().slidesState->slides.at("s1");
    slide.backgroundRef = ImageRef{"missing-background", ".jpg"};
    store().dispatch(UpdateSlide{slide});
    window.filePanels.queueSavePath(file.string());
    window.dialogs.queueAlertAnswer(0);
    EXPECT_FALSE(run(saveShowfileAs(store())));
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier content");
}

// A status file that cannot be written (here a folder stands in its place) must not turn a save
// or an open that worked into a failure; the change that then cannot be marked as unsaved is
// told to the user, once per change from saved to unsaved.
TEST_F(ShowfileActionsTest, AnUnwritableStatusFileLeavesSavesAndOpensStandingAndTellsOfChanges)
{
    const fs::path status = storage().getBackupStatusFile();
    fs::remove(status);
    fs::create_directories(status / "blocked");
    const std::vector<std::string> failed{kUnsavedStatusFailedMessage};

    ASSERT_TRUE(saveAs(scratch() / "Gala"));
    EXPECT_EQ(window.notices.messages(), std::vector<std::string>{"Show Saved"});
    EXPECT_TRUE(window.dialogs.alerts.empty());
    EXPECT_EQ(state().fileState->currentFilePath, (scratch() / "Gala.tavrel").string());
    EXPECT_FALSE(autoBackup().isPeriodicBackupRunning());

    window.notices.shown.clear();
    moveBox(400);
    moveBox(500);
    EXPECT_EQ(window.notices.messages(), failed);
    EXPECT_EQ(window.notices.shown[0].notice.kind, NoticeKind::error);
    EXPECT_TRUE(autoBackup().isPeriodicBackupRunning());

    window.notices.shown.clear();
    ASSERT_TRUE(openFile(scratch() / "Gala.tavrel"));
    EXPECT_EQ(window.notices.messages(), std::vector<std::string>{"Show File Loaded"});
    EXPECT_EQ(state().fileState->currentFilePath, (scratch() / "Gala.tavrel").string());
    EXPECT_FALSE(autoBackup().isPeriodicBackupRunning());

    window.notices.shown.clear();
    moveBox(300);
    EXPECT_EQ(window.notices.messages(), failed);
    EXPECT_TRUE(errors.entries.empty());
}

TEST_F(ShowfileActionsTest, OpeningAValidFileLoadsItsShowFontsAndName)
{
    // A show file with two fonts, of which the dialog registers one.
    FontModel one;
    one.ref = FontRef{"font-1", ".ttf"};
    one.familyName = "Alpha";
    FontModel two;
    two.ref = FontRef{"font-2", ".ttf"};
    two.familyName = "Beta";
    WriteCurrentShowArguments show;
    show.slides = state().slidesState->slides;
    show.presets = state().showState->presets;
    show.manifest.fileName = "somewhere-else";
    show.manifest.fileVersion = 4;
    show.manifest.requiredFonts = {one, two};
    show.targetFile = scratch() / "Gala.tavrel";
    for (const FontModel &font : {one, two})
        std::ofstream(storage().getFontFile(font.ref)) << "font bytes";
    ASSERT_TRUE(awaitFuture(storage().writeCurrentShowToArchive(show)).success);
    store().dispatch(CreateNewShowFile{});
    autoBackup().startPeriodicBackups();
    window.dialogs.queueFontsResult(LoadingFontsDialogResult{{"font-2"}});

    ASSERT_TRUE(openFile(show.targetFile));
    EXPECT_EQ(state().slidesState->slides.size(), 1u);
    EXPECT_EQ(state().fileState->manifest.fileName, "Gala");
    EXPECT_EQ(state().fileState->currentFilePath, show.targetFile.string());
    EXPECT_FALSE(state().fileState->manifest.isDemoShow);
    ASSERT_EQ(window.dialogs.fontsDialogs.size(), 1u);
    EXPECT_EQ(window.dialogs.fontsDialogs[0].size(), 2u);
    ASSERT_EQ(state().fontsState->fonts.size(), 1u);
    EXPECT_EQ(state().fontsState->fonts.valueAt(0).familyName, "Beta");
    EXPECT_EQ(window.notices.messages(), std::vector<std::string>{"Show File Loaded"});
    EXPECT_EQ(lastWaitingDialog().message, "Loading...");
    EXPECT_GE(*lastWaitingDialog().closedAt - lastWaitingDialog().openedAt, 3000ms);
    EXPECT_EQ(statusText(), "unsavedChanges=false");
    EXPECT_FALSE(autoBackup().isPeriodicBackupRunning());
}

TEST_F(ShowfileActionsTest, OpeningFromBytesHasNoNameNorPathAndTheDemoFlagAsGiven)
{
    const fs::path file = writeShowFile("Demo");
    OpenShowfileSource source;
    source.isDemoShow = true;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    source.sourceByteData = QByteArray::fromStdString(bytes);
    ASSERT_TRUE(run(openShowfileFrom(store(), source)));
    EXPECT_EQ(state().fileState->manifest.fileName, "");
    EXPECT_EQ(state().fileState->currentFilePath, "");
    EXPECT_TRUE(state().fileState->manifest.isDemoShow);
    EXPECT_TRUE(window.dialogs.fontsDialogs.empty());

    source.sourceFile = file;
    EXPECT_THROW(run(openShowfileFrom(store(), source)), std::invalid_argument);
}

// A refused file gives its notice and changes nothing: not the store, not the active show.
TEST_F(ShowfileActionsTest, RefusedFilesGiveTheirNoticeAndKeepTheOpenShowWhole)
{
    const fs::path open = writeShowFile("Open");
    ASSERT_TRUE(openFile(open));
    std::ofstream(storage().getHeadshotFile(ImageRef{"photo", ".jpg"}).value()) << "photo";
    const AppStatePtr before = store().state();
    const auto activeFiles = [&] {
        std::vector<std::string> names;
        for (const auto &entry : fs::recursive_directory_iterator(storage().activeShowPaths().root))
            names.push_back(fs::relative(entry.path(), storage().activeShowPaths().root).string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> filesBefore = activeFiles();

    const fs::path newer = writeShowFile("Newer", 5);
    const fs::path noManifest = scratch() / "NoManifest.tavrel";
    {
        ZipWriter zip(noManifest);
        zip.addBytes("slidedata.json", "{}", ZipCompression::deflated());
        zip.commit();
    }
    const fs::path text = scratch() / "Notes.tavrel";
    std::ofstream(text) << "just some text";
    // Cut short: the zip's directory at its end is gone.
    const fs::path truncated = scratch() / "Truncated.tavrel";
    fs::copy_file(open, truncated);
    fs::resize_file(truncated, fs::file_size(truncated) / 2);
    // The manifest validates; the slides or the show cannot be read.
    const fs::path brokenJson = scratch() / "BrokenJson.tavrel";
    writeWithEntryReplaced(open, brokenJson, "slidedata.json", "{\"slides\": {\"s1\": ");
    const fs::path deflate64 = scratch() / "Deflate64.tavrel";
    writeWithEntryInDeflate64(open, deflate64, "showdata.json");

    struct Case
    {
        fs::path file;
        std::string notice;
    };
    for (const Case &c :
         {Case{newer, kNewerShowfileMessage}, Case{text, kInvalidShowfileMessage},
          Case{truncated, kInvalidShowfileMessage}, Case{noManifest, kInvalidShowfileMessage},
          Case{brokenJson, kInvalidShowfileMessage}, Case{deflate64, kInvalidShowfileMessage},
          Case{scratch() / "gone.tavrel", kInvalidShowfileMessage}}) {
        SCOPED_TRACE(c.file.string());
        window.notices.shown.clear();
        EXPECT_FALSE(openFile(c.file));
        ASSERT_EQ(window.notices.shown.size(), 1u);
        EXPECT_EQ(window.notices.shown[0].notice.message, c.notice);
        EXPECT_EQ(window.notices.shown[0].notice.kind, NoticeKind::plainWithErrorIcon);
        EXPECT_EQ(store().state(), before);
        EXPECT_EQ(activeFiles(), filesBefore);
    }
}

// A sound show file whose headshot does not fit on the disk is not an invalid file: the notice says
// the disk would not take it and why, and the open show stays whole.
TEST_F(ShowfileActionsTest, AShowTheDiskCannotTakeSaysSoAndKeepsTheOpenShow)
{
    const fs::path open = writeShowFile("Open");
    ASSERT_TRUE(openFile(open));
    const AppStatePtr before = store().state();
    const fs::path activeShowData = storage().activeShowPaths().showData;
    const QByteArray showDataBefore = readWholeFile(activeShowData);

    const fs::path large = scratch() / "Large.tavrel";
    {
        const ZipReader reader = ZipReader::fromFile(open);
        ZipWriter writer(large);
        for (const ZipEntryInfo &info : reader.entries()) {
            if (!info.isDirectory)
                writer.addBytes(info.name, reader.readEntry(info.name, info.size).value(),
                                compressionForFileName(info.name));
        }
        writer.addBytes("headshots/photo.jpg", QByteArray(256 * 1024, 'p'),
                        ZipCompression::deflated());
        writer.commit();
    }
    window.notices.shown.clear();
    {
        const FileSizeLimit fullDisk(64 * 1024);
        EXPECT_FALSE(openFile(large));
    }
    ASSERT_EQ(window.notices.shown.size(), 1u);
    EXPECT_EQ(window.notices.shown[0].notice.message, showNotWrittenMessage("File too large"));
    EXPECT_EQ(window.notices.shown[0].notice.kind, NoticeKind::plainWithErrorIcon);
    EXPECT_EQ(store().state(), before);
    EXPECT_EQ(readWholeFile(activeShowData), showDataBefore);
    EXPECT_FALSE(fs::exists(storage().activeShowPaths().headshots / "photo.jpg"));
}

// The show's folders that cannot be made beside the open one, or a show that cannot take the open
// one's place, are the disk's refusal, not the file's: the notice gives the system's reason, and
// the open show stays with nothing of the new one left beside it.
TEST_F(ShowfileActionsTest, FoldersTheDiskRefusesSayTheFilesCouldNotBeWrittenAndKeepTheOpenShow)
{
    const fs::path open = writeShowFile("Open");
    ASSERT_TRUE(openFile(open));
    const fs::path other = writeShowFile("Other");
    const AppStatePtr before = store().state();
    const fs::path keptRoot = storage().appPaths().keptRoot;
    const auto entries = [](const fs::path &folder) {
        std::vector<std::string> names;
        for (const auto &entry : fs::recursive_directory_iterator(folder))
            names.push_back(fs::relative(entry.path(), folder).string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> keptBefore = entries(keptRoot);
    const QByteArray showDataBefore = readWholeFile(storage().activeShowPaths().showData);

    struct Case
    {
        const char *what;
        // The folder that refuses: no new folder in it, or no renaming of it.
        fs::path refusing;
    };
    for (const Case &c : {Case{"the folder beside the open show", keptRoot},
                          Case{"the swap with the open show", storage().activeShowPaths().root}}) {
        SCOPED_TRACE(c.what);
        window.notices.shown.clear();
        {
            const ImmutableFolder refusing(c.refusing);
            if (!refusing.isImmutable())
                GTEST_SKIP() << "no immutable folders here (this needs root and ext4 or the like)";
            EXPECT_FALSE(openFile(other));
        }
        ASSERT_EQ(window.notices.shown.size(), 1u);
        EXPECT_EQ(window.notices.shown[0].notice.message,
                  showNotWrittenMessage("Operation not permitted"));
        EXPECT_EQ(window.notices.shown[0].notice.kind, NoticeKind::plainWithErrorIcon);
        EXPECT_EQ(store().state(), before);
        EXPECT_EQ(readWholeFile(storage().activeShowPaths().showData), showDataBefore);
        EXPECT_EQ(entries(keptRoot), keptBefore);
    }
}

// Whichever way it is opened (the start screen's Open is a window test), a show file whose manifest
// validates but whose slides cannot be read gives the invalid-file notice once, and the open show
// stays: the way in adds only what it adds to any refused file.
TEST_F(ShowfileActionsTest, UnreadableShowDataGivesTheInvalidNoticeOnceOnEveryWayIn)
{
    const fs::path good = writeShowFile("Good");
    ASSERT_TRUE(openFile(good));
    const fs::path broken = scratch() / "Broken.tavrel";
    writeWithEntryReplaced(good, broken, "slidedata.json", "{\"slides\": [");
    const AppStatePtr before = store().state();

    int leftStartScreen = 0;
    struct WayIn
    {
        const char *name;
        std::function<void()> open;
        std::vector<std::string> notices;
        int leftStartScreen = 0;
        // The unsaved-changes question of the open panel's way.
        std::size_t alerts = 0;
    };
    const std::vector<WayIn> ways{
        {"open panel",
         [&] {
             window.dialogs.queueAlertAnswer(1);
             window.filePanels.queueOpenFile(broken.string());
             dispatchAndDrive(openShowfile());
         },
         {kInvalidShowfileMessage},
         0,
         1},
        {"launch file",
         [&] {
             dispatchAndDrive(loadShowfileOnStartup(
                 broken.string(),
                 StartScreenExit{[] { return true; }, [&] { ++leftStartScreen; }}));
         },
         {kInvalidShowfileMessage, kLaunchFileErrorMessage},
         1},
        {"backup recovery",
         [&] {
             fs::copy_file(broken, backupFile(), fs::copy_options::overwrite_existing);
             dispatchAndDrive(recoverShowfile("Gala", [&] { ++leftStartScreen; }));
         },
         {kInvalidShowfileMessage}},
    };
    for (const WayIn &way : ways) {
        SCOPED_TRACE(way.name);
        window.notices.shown.clear();
        window.dialogs.alerts.clear();
        const std::size_t saves = window.filePanels.saveCalls.size();
        leftStartScreen = 0;
        way.open();
        EXPECT_EQ(window.notices.messages(), way.notices);
        EXPECT_EQ(state().slidesState, before->slidesState);
        EXPECT_EQ(state().showState, before->showState);
        EXPECT_EQ(state().fileState, before->fileState);
        EXPECT_EQ(state().fontsState, before->fontsState);
        EXPECT_EQ(window.filePanels.saveCalls.size(), saves);
        // Nothing was recovered, so nothing was announced and the start screen stayed; the
        // launch file leaves it whatever the outcome.
        EXPECT_EQ(leftStartScreen, way.leftStartScreen);
        EXPECT_EQ(window.dialogs.alerts.size(), way.alerts);
        for (const auto &[name, error] : errors.entries)
            ADD_FAILURE() << name << ": " << error;
    }
}

TEST_F(ShowfileActionsTest, AFileThatCannotBeReadIsRefusedAfterTheBusyDialog)
{
    const AppStatePtr before = store().state();
    EXPECT_FALSE(openFile(scratch() / "gone.tavrel"));
    EXPECT_EQ(store().state(), before);
    ASSERT_EQ(window.waitingDialogs.records->size(), 1u);
    EXPECT_GE(*lastWaitingDialog().closedAt - lastWaitingDialog().openedAt, 3000ms);
    ASSERT_EQ(window.notices.shown.size(), 1u);
    EXPECT_EQ(window.notices.shown[0].notice.message, kInvalidShowfileMessage);
    EXPECT_GE(window.notices.shown[0].shownAt, *lastWaitingDialog().closedAt);
}

TEST_F(ShowfileActionsTest, AFontsDialogThatFailsOpensTheShowWithoutFonts)
{
    FontModel font;
    font.ref = FontRef{"font-1", ".ttf"};
    font.familyName = "Alpha";
    WriteCurrentShowArguments show;
    show.slides = state().slidesState->slides;
    show.manifest.fileVersion = 4;
    show.manifest.requiredFonts = {font};
    show.targetFile = scratch() / "Fonts.tavrel";
    std::ofstream(storage().getFontFile(font.ref)) << "font bytes";
    ASSERT_TRUE(awaitFuture(storage().writeCurrentShowToArchive(show)).success);
    window.dialogs.failNextFontsDialog(
        std::make_exception_ptr(std::runtime_error("font file unreadable")));

    ASSERT_TRUE(openFile(show.targetFile));
    EXPECT_TRUE(state().fontsState->fonts.empty());
    EXPECT_EQ(state().fileState->manifest.fileName, "Fonts");
    ASSERT_EQ(errors.entries.size(), 1u);
    EXPECT_EQ(errors.entries[0].first, "LoadingFontsDialog");
    EXPECT_EQ(window.notices.messages(), std::vector<std::string>{"Show File Loaded"});
}

// The fonts a show holds are the show's, whatever this machine made of them: one that did not
// load here, or all of them when the loading dialog failed, go into the next save all the same.
// Only a font whose file the show lacks is left out, as no save could write it, and the user is
// told which after the save.
TEST_F(ShowfileActionsTest, ASaveKeepsEveryFontTheShowHoldsLoadedHereOrNot)
{
    FontModel one;
    one.uid = "font-1";
    one.ref = FontRef{"font-1", ".ttf"};
    one.familyName = "Alpha";
    FontModel two;
    two.uid = "font-2";
    two.ref = FontRef{"font-2", ".otf"};
    two.familyName = "Beta";
    two.encoding = FontEncoding::otf;
    struct Case
    {
        std::string label;
        std::function<void()> fontsDialog;
        std::vector<std::string> fileless;
        std::vector<std::string> saved;
        std::vector<std::string> notices;
    };
    const std::vector<Case> cases{
        {"one of two loaded",
         [&] { window.dialogs.queueFontsResult(LoadingFontsDialogResult{{"font-2"}}); },
         {},
         {"Alpha", "Beta"},
         {"Show Saved"}},
        {"the dialog failed",
         [&] {
             window.dialogs.failNextFontsDialog(
                 std::make_exception_ptr(std::runtime_error("font file unreadable")));
         },
         {},
         {"Alpha", "Beta"},
         {"Show Saved"}},
        {"a font without its file",
         [&] { window.dialogs.queueFontsResult(LoadingFontsDialogResult{{"font-2"}}); },
         {"font-1.ttf"},
         {"Beta"},
         {"Show Saved",
          "The font \"Alpha\" has no file in this show and was left out of the saved file."}},
        {"two fonts without their files",
         [&] { window.dialogs.queueFontsResult(LoadingFontsDialogResult{{"font-2"}}); },
         {"font-1.ttf", "font-2.otf"},
         {},
         {"Show Saved", "The fonts \"Alpha\" and \"Beta\" have no files in this show and were "
                        "left out of the saved file."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        WriteCurrentShowArguments show;
        show.slides = state().slidesState->slides;
        show.manifest.fileVersion = 4;
        show.manifest.requiredFonts = {one, two};
        show.targetFile = scratch() / "Fonts.tavrel";
        for (const FontModel &font : {one, two})
            std::ofstream(storage().getFontFile(font.ref)) << "bytes of " << font.familyName;
        ASSERT_TRUE(awaitFuture(storage().writeCurrentShowToArchive(show)).success);
        c.fontsDialog();
        ASSERT_TRUE(openFile(show.targetFile));
        for (const std::string &file : c.fileless)
            fs::remove(storage().activeShowPaths().fonts / file);

        // An answer for the save-error dialog, should one come.
        window.dialogs.queueAlertAnswer(0);
        window.notices.shown.clear();
        ASSERT_TRUE(run(saveShowfile(store())));
        EXPECT_TRUE(window.dialogs.alerts.empty());
        EXPECT_EQ(window.notices.messages(), c.notices);
        if (c.notices.size() > 1) {
            EXPECT_EQ(window.notices.shown.back().notice.kind, NoticeKind::plainWithErrorIcon);
        }
        ASSERT_TRUE(openFile(show.targetFile));
        std::vector<std::string> families;
        for (const FontModel &font : state().fileState->manifest.requiredFonts) {
            families.push_back(font.familyName);
            EXPECT_EQ(readWholeFile(storage().getFontFile(font.ref)).toStdString(),
                      "bytes of " + font.familyName);
        }
        EXPECT_EQ(families, c.saved);
    }
}

// While the fonts dialog of an opening show is up, the active show's files are the new show's
// and the store still holds the old one: a backup then would write a mixture of both.
TEST_F(ShowfileActionsTest, NoBackupIsWrittenWhileAShowIsBeingOpened)
{
    FontModel font;
    font.ref = FontRef{"font-1", ".ttf"};
    font.familyName = "Alpha";
    WriteCurrentShowArguments show;
    show.manifest.fileVersion = 4;
    show.manifest.requiredFonts = {font};
    show.targetFile = scratch() / "Other.tavrel";
    std::ofstream(storage().getFontFile(font.ref)) << "font bytes";
    ASSERT_TRUE(awaitFuture(storage().writeCurrentShowToArchive(show)).success);

    moveBox(300);
    window.dialogs.holdFontsDialogs(true);
    OpenShowfileSource source;
    source.sourceFile = show.targetFile;
    auto opening = start(openShowfileFrom(store(), source));
    ASSERT_TRUE(drive([&] { return !window.dialogs.fontsDialogs.empty(); }));
    clock.advance(600s);
    EXPECT_EQ(autoBackup().backupsStarted(), 0);

    // The open succeeds: the show is the file's, and the held backup is not needed any more.
    ASSERT_TRUE(window.dialogs.finishHeldFontsDialog(LoadingFontsDialogResult{{"font-1"}}));
    ASSERT_TRUE(drive([&] { return opening->done; }));
    EXPECT_EQ(opening->value, true);
    EXPECT_EQ(autoBackup().backupsStarted(), 0);
    EXPECT_FALSE(autoBackup().isPeriodicBackupRunning());
    drainStorage();
    EXPECT_FALSE(fs::exists(backupFile()));
}

TEST_F(ShowfileActionsTest, OpenShowfileAsksFirstAndShowsTheEditorWhateverHappened)
{
    struct Case
    {
        std::optional<int> question;
        std::optional<std::string> chosen;
        std::size_t openPanels;
        bool editor;
    };
    const fs::path file = writeShowFile("Gala");
    const std::vector<Case> cases{
        {0, std::nullopt, 0, false}, // "No": nothing
        {1, std::nullopt, 1, true},  // panel cancelled: still the editor
        {1, file.string(), 2, true}, // opened
    };
    for (const Case &c : cases) {
        store().dispatch(ChangePrimaryRoute{PrimaryRoute::fileManager});
        window.dialogs.queueAlertAnswer(c.question);
        if (c.question == 1)
            window.filePanels.queueOpenFile(c.chosen);
        dispatchAndDrive(openShowfile());
        EXPECT_EQ(window.filePanels.openCalls.size(), c.openPanels);
        EXPECT_EQ(state().navState->primaryRoute == PrimaryRoute::editor, c.editor);
    }
    EXPECT_EQ(window.dialogs.alerts[0].content.title, "Open Show File");
    EXPECT_EQ(window.filePanels.openCalls[0].confirmButtonText, "Open");
    EXPECT_EQ(window.filePanels.openCalls[0].fileTypes[0].extensions,
              std::vector<std::string>{"tavrel"});
    EXPECT_EQ(state().fileState->currentFilePath, file.string());
}

TEST_F(ShowfileActionsTest, ANewShowOnlyAfterYes)
{
    ASSERT_TRUE(openFile(writeShowFile("Gala")));
    std::ofstream(storage().getHeadshotFile(ImageRef{"photo", ".jpg"}).value()) << "photo";
    for (const std::optional<int> answer : {std::optional<int>(0), std::optional<int>()}) {
        window.dialogs.queueAlertAnswer(answer);
        dispatchAndDrive(createNewShowfile());
        EXPECT_EQ(state().slidesState->slides.size(), 1u);
    }
    window.dialogs.queueAlertAnswer(1);
    dispatchAndDrive(createNewShowfile());
    EXPECT_TRUE(state().slidesState->slides.empty());
    EXPECT_EQ(state().navState->primaryRoute, PrimaryRoute::setup);
    EXPECT_EQ(state().navState->showSetupPage, ShowSetupPage::artists);
    EXPECT_FALSE(fs::exists(storage().getHeadshotFile(ImageRef{"photo", ".jpg"}).value()));
    EXPECT_TRUE(window.dialogs.alerts[0].content.barrierDismissible);
    EXPECT_EQ(window.dialogs.alerts[0].content.title, "Start New Show");
    // The new show is a change of its own.
    EXPECT_EQ(statusText(), "unsavedChanges=true");
}

class RecoveryTest : public ShowfileActionsTest
{
protected:
    void SetUp() override
    {
        ShowfileActionsTest::SetUp();
        // A backup of a show named Gala, as a crash leaves it.
        ASSERT_TRUE(saveAs(scratch() / "Gala"));
        moveBox(300);
        clock.advance(600s);
        drainStorage();
        ASSERT_TRUE(fs::exists(backupFile()));
        store().dispatch(CreateNewShowFile{});
        window.notices.shown.clear();
    }
};

TEST_F(RecoveryTest, TheRecoveredBackupIsSavedWhereTheUserChooses)
{
    int leftStartScreen = 0;
    window.dialogs.queueAlertAnswer(0);
    window.filePanels.queueSavePath((scratch() / "Gala_RECOVERED.tavrel").string());
    dispatchAndDrive(recoverShowfile("Gala", [&] { ++leftStartScreen; }));

    EXPECT_EQ(window.notices.messages(),
              (std::vector<std::string>{"Show File Loaded", "Show Saved"}));
    for (const auto &[name, error] : errors.entries)
        ADD_FAILURE() << name << ": " << error;
    EXPECT_EQ(window.dialogs.alerts.back().content.title, "Gala recovered");
    EXPECT_EQ(window.filePanels.saveCalls.back().suggestedName, "Gala_RECOVERED.tavrel");
    EXPECT_EQ(state().fileState->currentFilePath, (scratch() / "Gala_RECOVERED.tavrel").string());
    EXPECT_EQ(state().slidesState->slides.size(), 1u);
    EXPECT_EQ(statusText(), "unsavedChanges=false");
    EXPECT_EQ(leftStartScreen, 1);
    // Saved, the show is no longer the backup's to offer.
    drainStorage();
    EXPECT_FALSE(fs::exists(backupFile()));
}

// Cancelling the save panel must not leave the backup file as the show's file: the next backup
// would overwrite it, and Ctrl+S would save into it.
TEST_F(RecoveryTest, CancellingTheSaveLeavesNoPathAndTheShowUnsaved)
{
    int leftStartScreen = 0;
    window.dialogs.queueAlertAnswer(0);
    dispatchAndDrive(recoverShowfile("Gala", [&] { ++leftStartScreen; }));

    EXPECT_EQ(state().fileState->currentFilePath, "");
    EXPECT_EQ(state().fileState->manifest.fileName, "Gala");
    EXPECT_EQ(state().slidesState->slides.size(), 1u);
    EXPECT_EQ(statusText(), "unsavedChanges=true");
    EXPECT_TRUE(autoBackup().isPeriodicBackupRunning());
    EXPECT_EQ(leftStartScreen, 1);
    // Until it is saved, the backup is the recovered show's only copy: a crash offers it again.
    drainStorage();
    EXPECT_TRUE(awaitFuture(storage().getBackupFileManifest()).has_value());

    // Saving asks where to.
    window.filePanels.queueSavePath((scratch() / "Later").string());
    ASSERT_TRUE(run(saveShowfile(store())));
    EXPECT_EQ(window.filePanels.saveCalls.back().suggestedName, std::nullopt);
    EXPECT_EQ(state().fileState->currentFilePath, (scratch() / "Later.tavrel").string());
}

} // namespace
} // namespace tavrel::testing
