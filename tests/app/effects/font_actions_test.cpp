/*
 * Imports and removes custom fonts through the store's actions, with scripted panels and font
 * dialogs but real font files. An import is followed from the picked file to the manifest's
 * required fonts, the fonts state, the registered face and the file in the show's fonts folder,
 * and those places have to agree after a success, a refusal or a removal. The last test carries a
 * removal on through save-as, backup and a second import. Picked files are copies of installed
 * system fonts under names made up by the test.
 */
#include "app/effects/media/font_actions.h"

#include "app/effects/file/showfile_actions.h"
#include "app/store/file/file_actions.h"
#include "core/font-loading/font_loading.h"
#include "showfile_test_support.h"
#include "support/scripted_font_dialogs.h"

#include <QFile>

#include <fstream>
#include <set>

namespace tavrel::testing {
namespace {

// The fonts must be installed here. fs::copy_file throws when the source is missing, so the tests
// that copy a font fail without them.
const fs::path kSystemFonts = "/usr/share/fonts/truetype/liberation2";

// A file that cannot be opened gives empty bytes, so a stored copy that is missing compares
// unequal to a picked font with content.
QByteArray bytesOf(const fs::path &file)
{
    QFile reader(QString::fromStdString(file.string()));
    if (!reader.open(QIODevice::ReadOnly))
        return {};
    return reader.readAll();
}

class FontActionsTest : public ShowfileFlowTest
{
protected:
    void SetUp() override
    {
        // The base goes first, since folder() lies below the scratch folder that the base fixture
        // provides.
        ShowfileFlowTest::SetUp();
        fs::create_directories(folder());
    }
    void extendServices(AppStoreServices &services) override
    {
        services.fontDialogs = &fontDialogs;
    }

    fs::path folder() const { return scratch() / "picked"; }
    fs::path showFonts() { return storage().activeShowPaths().fonts; }

    // A copy of an installed font under the name the user picks.
    fs::path fontFile(const std::string &name,
                      const std::string &system = "LiberationSans-Regular.ttf")
    {
        fs::copy_file(kSystemFonts / system, folder() / name, fs::copy_options::overwrite_existing);
        return folder() / name;
    }

    const std::vector<FontModel> &requiredFonts()
    {
        return state().fileState->manifest.requiredFonts;
    }

    // Runs one whole import. An empty optional stands for a cancelled panel; the answer is queued
    // first because the action asks for the file while it runs.
    void importPicked(const std::optional<fs::path> &file)
    {
        window.filePanels.queueOpenFile(file ? std::optional(file->string()) : std::nullopt);
        dispatchAndDrive(addCustomFont({}));
    }

    // The names stored in the show's fonts folder, or an empty set when there is no such folder.
    // It must not be called while a plain file stands in the folder's place, as
    // fs::directory_iterator throws on one.
    std::set<std::string> filesInShow()
    {
        std::set<std::string> names;
        if (fs::exists(showFonts()))
            for (const auto &entry : fs::directory_iterator(showFonts()))
                names.insert(entry.path().filename().string());
        return names;
    }

    // Fonts imported through the action, by family.
    std::map<std::string, FontModel> importAll(const std::vector<std::string> &names)
    {
        for (const std::string &name : names)
            importPicked(fontFile(name));
        std::map<std::string, FontModel> fonts;
        // The map keeps the first font of a family, so the names passed in need different base
        // names for the sizes to match.
        for (const FontModel &font : requiredFonts())
            fonts.emplace(font.familyName, font);
        return fonts;
    }

    ScriptedFontDialogs fontDialogs;
};

TEST(FontEncoding, OnlyALowerCaseOtfExtensionIsOpenType)
{
    const std::vector<std::pair<std::string, FontEncoding>> cases{
        {".otf", FontEncoding::otf}, {".OTF", FontEncoding::ttf}, {".Otf", FontEncoding::ttf},
        {".ttf", FontEncoding::ttf}, {".TTF", FontEncoding::ttf}, {"", FontEncoding::ttf},
    };
    for (const auto &[extension, encoding] : cases)
        EXPECT_EQ(getFontEncoding(extension), encoding) << extension;
}

TEST_F(FontActionsTest, AnImportedFontIsRegisteredCopiedAndAddedUnderItsBaseName)
{
    struct Case
    {
        std::string fileName;
        std::string family;
        std::string extension;
        FontEncoding encoding;
    };
    // The files are copies of the same system font, so family and encoding can come from nothing
    // but the picked name. Marquee.OTF keeps its upper-case extension in the reference and still
    // counts as ttf.
    const std::vector<Case> cases{
        {"Stage Sans.ttf", "Stage Sans", ".ttf", FontEncoding::ttf},
        {"Programme.otf", "Programme", ".otf", FontEncoding::otf},
        {"Marquee.OTF", "Marquee", ".OTF", FontEncoding::ttf},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName);
        const fs::path picked = fontFile(c.fileName);
        importPicked(picked);
        const auto &fonts = requiredFonts();
        const auto found = std::ranges::find(fonts, c.family, &FontModel::familyName);
        ASSERT_NE(found, fonts.end());
        EXPECT_FALSE(found->uid.empty());
        // The font's uid also names its stored file: the uid followed by the extension as picked,
        // with the case kept.
        EXPECT_EQ(found->ref, (FontRef{found->uid, c.extension}));
        EXPECT_EQ(found->encoding, c.encoding);
        EXPECT_TRUE(state().fontsState->fonts.contains(found->uid));
        EXPECT_EQ(bytesOf(showFonts() / (found->uid + c.extension)), bytesOf(picked));
        EXPECT_TRUE(FontLoading::registeredFace(c.family).has_value());
    }
    ASSERT_EQ(window.filePanels.openCalls.size(), cases.size());
    const OpenPanelCall &call = window.filePanels.openCalls[0];
    EXPECT_EQ(call.confirmButtonText, "Import");
    ASSERT_EQ(call.fileTypes.size(), 1u);
    EXPECT_EQ(call.fileTypes[0].label, "Font File");
    EXPECT_EQ(call.fileTypes[0].extensions, (std::vector<std::string>{"ttf", "otf"}));
    EXPECT_TRUE(fontDialogs.errorMessages.empty());
    EXPECT_TRUE(errors.entries.empty());
}

TEST_F(FontActionsTest, ARefusedImportSaysWhyAndAddsNothing)
{
    importAll({"Curtain.ttf"});
    ASSERT_EQ(requiredFonts().size(), 1u);
    // Taken after the first import, so it holds the one stored Curtain file. A refused import that
    // left a copy behind would make the set differ.
    const std::set<std::string> storedBefore = filesInShow();
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the import reads it.
    std::ofstream(folder() / "Broken.ttf") << "not a font at all";

    struct Case
    {
        std::string label;
        std::optional<fs::path> picked;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases{
        // The user's own answer: no error to tell.
        {"cancelled panel", std::nullopt, std::nullopt},
        // Another file, the same base name.
        {"family already imported", fontFile("Curtain.otf", "LiberationMono-Regular.ttf"),
         "Curtain has already been previously imported."},
        {"not a font", folder() / "Broken.ttf",
         "Sorry, an error has occured, font could not be loaded."},
        {"file gone", folder() / "Missing.ttf",
         "Sorry, an error has occured, font could not be loaded."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The messages pile up over the rows, so they are cleared to leave just those of the
        // current one.
        fontDialogs.errorMessages.clear();
        importPicked(c.picked);
        EXPECT_EQ(fontDialogs.errorMessages,
                  c.message ? std::vector<std::string>{*c.message} : std::vector<std::string>{});
        EXPECT_EQ(requiredFonts().size(), 1u);
        EXPECT_EQ(state().fontsState->fonts.size(), 1u);
        EXPECT_EQ(filesInShow(), storedBefore);
    }
    EXPECT_TRUE(errors.entries.empty());
}

TEST_F(FontActionsTest, AFontThatCannotBeCopiedIntoTheShowIsNotAdded)
{
    // The show's fonts folder is a plain file: the copy cannot be written.
    fs::remove_all(showFonts());
    std::ofstream(showFonts()) << "in the way";

    // The font itself can be loaded; it is the copy that fails. The font must then be missing from
    // both the manifest and the fonts state, or the show would name a font it has no file for.
    importPicked(fontFile("Footlights.ttf"));

    EXPECT_EQ(fontDialogs.errorMessages,
              std::vector<std::string>{"Sorry, an error has occured, font could not be loaded."});
    EXPECT_TRUE(requiredFonts().empty());
    EXPECT_TRUE(state().fontsState->fonts.empty());
    EXPECT_TRUE(errors.entries.empty());
}

TEST_F(FontActionsTest, RemovingAfterTheConfirmationDropsTheFontsAndTheirFiles)
{
    auto fonts = importAll({"Alpha.ttf", "Beta.otf", "Gamma.ttf"});
    ASSERT_EQ(fonts.size(), 3u);
    const std::string alpha = fonts["Alpha"].uid;
    const std::string beta = fonts["Beta"].uid;
    const std::string gamma = fonts["Gamma"].uid;

    fontDialogs.queueConfirmation(true);
    dispatchAndDrive(removeCustomFont({}, {alpha, gamma}));

    // The recorded flag tells the dialog whether several fonts are to go: true here for two, and
    // false for a single one in the next test.
    EXPECT_EQ(fontDialogs.removeQuestions, std::vector<bool>{true});
    ASSERT_EQ(requiredFonts().size(), 1u);
    EXPECT_EQ(requiredFonts()[0].uid, beta);
    EXPECT_EQ(filesInShow(), std::set<std::string>{beta + ".otf"});
    EXPECT_TRUE(errors.entries.empty());
}

TEST_F(FontActionsTest, RemovingAsksForOneFontOrNotAtAllAndKeepsEverythingUnlessConfirmed)
{
    auto fonts = importAll({"Alpha.ttf", "Beta.ttf"});
    const std::string alpha = fonts["Alpha"].uid;
    const std::set<std::string> stored = filesInShow();

    // An empty selection ends the action before it asks anything, so this step needs no queued
    // answer.
    dispatchAndDrive(removeCustomFont({}, {}));
    EXPECT_TRUE(fontDialogs.removeQuestions.empty());

    // One answer is queued for two dispatches: the first is told no, and the second finds no
    // answer. Both must keep the font and its file.
    fontDialogs.queueConfirmation(false);
    dispatchAndDrive(removeCustomFont({}, {alpha}));
    dispatchAndDrive(removeCustomFont({}, {alpha})); // dismissed: no answer
    EXPECT_EQ(fontDialogs.removeQuestions, (std::vector<bool>{false, false}));
    EXPECT_EQ(requiredFonts().size(), 2u);
    EXPECT_EQ(filesInShow(), stored);

    fontDialogs.queueConfirmation(true);
    dispatchAndDrive(removeCustomFont({}, {alpha}));
    ASSERT_EQ(requiredFonts().size(), 1u);
    EXPECT_EQ(requiredFonts()[0].familyName, "Beta");
    EXPECT_EQ(filesInShow().size(), 1u);
}

// A removed font leaves the show entirely: the save, the save-as and the backup go on without it,
// and the same file can be imported again.
TEST_F(FontActionsTest, AfterARemovalTheShowIsSavedAndBackedUpAndTheFontCanComeBack)
{
    auto fonts = importAll({"Alpha.ttf", "Beta.ttf"});
    const std::string alpha = fonts["Alpha"].uid;
    fontDialogs.queueConfirmation(true);
    dispatchAndDrive(removeCustomFont({}, {alpha}));
    EXPECT_FALSE(state().fontsState->fonts.contains(alpha));

    // An answer for the save-error dialog, should one come.
    window.dialogs.queueAlertAnswer(0);
    // The chosen path has no extension; the file is then looked for as Gala.tavrel, so the save
    // has to add it.
    window.filePanels.queueSavePath((scratch() / "Gala").string());
    ASSERT_TRUE(run(saveShowfileAs(store())));
    const fs::path gala = scratch() / "Gala.tavrel";
    // Reads the families back from a saved file and not from the store. A file that does not
    // validate gives an empty list, which fails the comparisons below.
    const auto familiesIn = [&](const fs::path &file) {
        const ShowfileValidationResult validation = awaitFuture(storage().validateShowfile(file));
        std::vector<std::string> families;
        if (validation.isValid && validation.manifest)
            for (const FontModel &font : validation.manifest->requiredFonts)
                families.push_back(font.familyName);
        return families;
    };
    EXPECT_EQ(familiesIn(gala), std::vector<std::string>{"Beta"});

    addSlideWithBox();
    // Ten minutes pass on the fake clock after the show was changed, and the storage work is
    // finished before the backup file is read.
    clock.advance(600s);
    drainStorage();
    EXPECT_EQ(familiesIn(backupFile()), std::vector<std::string>{"Beta"});

    fontDialogs.errorMessages.clear();
    // The picked file is still in the folder from the first import. The import is refused if the
    // removal left the family Alpha behind.
    importPicked(folder() / "Alpha.ttf");
    EXPECT_TRUE(fontDialogs.errorMessages.empty());
    ASSERT_TRUE(run(saveShowfile(store())));
    // Alpha stands first though it was imported after Beta, so the list does not follow the order
    // of import.
    EXPECT_EQ(familiesIn(gala), (std::vector<std::string>{"Alpha", "Beta"}));
    // The answer queued for the alert stays unused: none of the saves had an error to show.
    EXPECT_TRUE(window.dialogs.alerts.empty());
    EXPECT_TRUE(errors.entries.empty());
}

} // namespace
} // namespace tavrel::testing
