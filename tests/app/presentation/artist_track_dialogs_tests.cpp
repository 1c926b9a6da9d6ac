/*
 * Drives the dialogs for adding an artist, adding a track and confirming a deletion the way a user
 * would, with typed text, clicks and Enter. A test opens a dialog and keeps the future it returns,
 * looks up the card and its widgets in the host by object name, acts on them, and then reads the
 * answer with outcomeOf. An empty optional means that the dialog closed without an answer. The add
 * dialogs give that for Cancel as well as for a press outside, whereas the delete confirmations
 * tell the two apart. Tests that open several dialogs in a row share one host, so each round has
 * to close its card before the next begins.
 */
#include "setup_dialogs_test_support.h"

#include <QImage>
#include <QTemporaryDir>

namespace tavrel::testing {
namespace {

class AddNewArtistDialogTest : public SetupDialogsTest
{
protected:
    // The base set-up runs first, since the tests use its host and dialogs. A fatal failure in
    // here keeps the test body from running, so the tests can rely on the photo being on disk.
    void SetUp() override
    {
        SetupDialogsTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        photo = std::filesystem::path(folder.path().toStdString()) / "lead.jpg";
        // QImage leaves its pixels uninitialised, so the fill is what gives the file defined
        // content.
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // No format is passed, so Qt takes it from the ".jpg" suffix.
        ASSERT_TRUE(image.save(QString::fromStdString(photo.string())));
    }

    // Removes the directory and the photo in it when the fixture is destroyed, so the path is good
    // only during the test.
    QTemporaryDir folder;
    std::filesystem::path photo;
};

TEST_F(AddNewArtistDialogTest, CreateReturnsTheTypedNameAndTheChosenPhoto)
{
    QFuture<std::optional<AddNewArtistDialogResult>> future = dialogs.showAddNewArtistDialog();
    QWidget *card = shown(host, "dialog.addNewArtist");
    // Fatal, because the card is dereferenced right below; the checks that follow are independent
    // of each other and may all report.
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(shown<QLabel>(card, "dialog.addNewArtist.title")->text(), "Create new Artist");
    EXPECT_EQ(card->width(), 1000);
    EXPECT_EQ(card->height(), 512);
    EXPECT_EQ(focusedName(), "dialog.addNewArtist.name");
    EXPECT_EQ(shown<QLineEdit>(card, "dialog.addNewArtist.name")->placeholderText(), "Name");
    EXPECT_EQ(button("dialog.addNewArtist.affirmative")->text(), "Create");
    EXPECT_EQ(button("dialog.addNewArtist.negative")->text(), "Cancel");

    // No field is clicked first: the text lands in the name because the dialog opens with the
    // focus there, as checked above.
    type("Ada Quill");
    // The answer has to be queued before the click, because the click is what opens the panel that
    // consumes it.
    panels.queueOpenFile(photo.string());
    click("headshotPicker.choose");
    // The picker now shows the chosen photo.
    EXPECT_EQ(button("headshotPicker.choose"), nullptr);
    EXPECT_NE(button("headshotPicker.change"), nullptr);
    // Choosing a photo only changes the card; the future stays open until one of the closing
    // actions.
    EXPECT_FALSE(future.isFinished());

    click("dialog.addNewArtist.affirmative");
    const std::optional<AddNewArtistDialogResult> result = outcomeOf(future);
    // Fatal, since dereferencing an empty optional below would be undefined.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, "Ada Quill");
    EXPECT_EQ(result->headshotFile, photo);
    EXPECT_EQ(host->cardCount(), 0);
}

TEST_F(AddNewArtistDialogTest, EnterCreatesWithAnEmptyNameAndNoPhoto)
{
    QFuture<std::optional<AddNewArtistDialogResult>> future = dialogs.showAddNewArtistDialog();
    // The focus is still in the name field, so Enter there acts like Create. An empty name is
    // accepted, unlike an empty internal title in the track dialog.
    pressEnter();
    const std::optional<AddNewArtistDialogResult> result = outcomeOf(future);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, "");
    // A missing photo is an empty optional, not an empty path.
    EXPECT_EQ(result->headshotFile, std::nullopt);
    EXPECT_EQ(host->cardCount(), 0);
}

TEST_F(AddNewArtistDialogTest, ClearForgetsTheChosenPhoto)
{
    QFuture<std::optional<AddNewArtistDialogResult>> future = dialogs.showAddNewArtistDialog();
    type("Ben");
    panels.queueOpenFile(photo.string());
    click("headshotPicker.choose");
    // Puts the picker back into its first state, so the button for choosing is there again and the
    // file the panel delivered is dropped from the result.
    click("headshotPicker.clear");
    EXPECT_NE(button("headshotPicker.choose"), nullptr);
    click("dialog.addNewArtist.affirmative");
    const std::optional<AddNewArtistDialogResult> result = outcomeOf(future);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, "Ben");
    EXPECT_EQ(result->headshotFile, std::nullopt);
}

TEST_F(AddNewArtistDialogTest, CancelAndAPressOutsideCloseWithoutAResult)
{
    // Text is typed in both rounds to show that it is discarded. The card count at the end of the
    // first round also proves that the second starts on an empty host.
    for (const bool byCancel : {true, false}) {
        SCOPED_TRACE(byCancel);
        QFuture<std::optional<AddNewArtistDialogResult>> future = dialogs.showAddNewArtistDialog();
        type("Ada");
        if (byCancel)
            click("dialog.addNewArtist.negative");
        else
            clickOutside();
        EXPECT_EQ(outcomeOf(future), std::nullopt);
        EXPECT_EQ(host->cardCount(), 0);
    }
}

class AddNewTrackDialogTest : public SetupDialogsTest
{
protected:
    // Opens the dialog with two internal titles already in use and, as a side effect, points card
    // at the new card. The card may be null here, so a test that dereferences it has to check
    // first.
    QFuture<std::optional<AddNewTrackDialogResult>> open()
    {
        QFuture<std::optional<AddNewTrackDialogResult>> future =
            dialogs.showAddNewTrackDialog({"Ensemble #1", "Finale"});
        card = shown(host, "dialog.addNewTrack");
        return future;
    }

    // Gives a null string while no error label is shown. QString compares null and empty as equal,
    // so a test can expect "" for "no error".
    QString errorText() const
    {
        auto *label = shown<QLabel>(host, "dialog.addNewTrack.internalTitle.error");
        return label ? label->text() : QString();
    }

    QLineEdit *titleField() const
    {
        return shown<QLineEdit>(host, "dialog.addNewTrack.publicTitle");
    }

    // Null until open() has run, and replaced by each further open(). Use it only while the dialog
    // it came from is still open.
    QWidget *card = nullptr;
};

TEST_F(AddNewTrackDialogTest, ShowsItsTextsAndFocusesTheInternalTitle)
{
    QFuture<std::optional<AddNewTrackDialogResult>> future = open();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->width(), 500);
    EXPECT_EQ(card->height(), 356);
    EXPECT_EQ(shown<QLabel>(card, "dialog.addNewTrack.title")->text(), "Create new track");
    EXPECT_EQ(shown<QLineEdit>(card, "dialog.addNewTrack.internalTitle")->placeholderText(),
              "Internal Name");
    EXPECT_EQ(titleField()->placeholderText(), "Title");
    EXPECT_EQ(shown<QLabel>(card, "dialog.addNewTrack.internalTitle.help")->text(),
              "The name only you will see whilst editing the file, eg: Ensemble #3");
    EXPECT_EQ(shown<QLabel>(card, "dialog.addNewTrack.publicTitle.help")->text(),
              "The name that the patrons will see displayed on the Tavrel, eg: Ensemble");
    EXPECT_EQ(focusedName(), "dialog.addNewTrack.internalTitle");
    EXPECT_EQ(errorText(), "");
    // Closes the dialog so that the test does not end with a pending future.
    click("dialog.addNewTrack.negative");
    EXPECT_EQ(outcomeOf(future), std::nullopt);
}

TEST_F(AddNewTrackDialogTest, EnterInTheInternalTitleFillsTheEmptyTitleAndMovesThere)
{
    QFuture<std::optional<AddNewTrackDialogResult>> future = open();
    type("Ensemble #3");
    pressEnter();
    // Enter in the first field does not commit. It copies the internal title into the empty title
    // and moves the focus on, which is why the next typed text goes to the title.
    EXPECT_EQ(focusedName(), "dialog.addNewTrack.publicTitle");
    EXPECT_EQ(titleField()->text(), "Ensemble #3");
    EXPECT_FALSE(future.isFinished());

    // Enter in the title commits.
    type(" (Act 2)");
    pressEnter();
    const std::optional<AddNewTrackDialogResult> result = outcomeOf(future);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->internalTitle, "Ensemble #3");
    // The copied text is kept and extended, not replaced: "Ensemble #3" plus " (Act 2)". The
    // internal title is unaffected by edits made to the title.
    EXPECT_EQ(result->title, "Ensemble #3 (Act 2)");
}

TEST_F(AddNewTrackDialogTest, CreateWithAnEmptyTitleReturnsTheInternalTitleAsTitle)
{
    QFuture<std::optional<AddNewTrackDialogResult>> future = open();
    type("Overture");
    pressEnter();
    // The title the internal title filled in, emptied again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    // The select-all before this makes one Backspace empty the whole field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(titleField()->text(), "");
    click("dialog.addNewTrack.affirmative");
    const std::optional<AddNewTrackDialogResult> result = outcomeOf(future);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->internalTitle, "Overture");
    // The fallback is applied again on commit, so clearing the copied title does not produce an
    // empty one.
    EXPECT_EQ(result->title, "Overture");
}

TEST_F(AddNewTrackDialogTest, RefusesATakenOrPlaceholderHoldingInternalTitleAndStaysOpen)
{
    struct Case
    {
        QString typed;
        QString error;
    };
    // One row per refusal: empty, in use, and reserved characters. "Finale" is one of the two
    // titles that open() passes in. The bar is refused with the same text as the braces.
    for (const Case &row : {Case{"", "Please enter an Internal Title."},
                            Case{"Finale", "The name Finale is already in use."},
                            Case{"Solo {1}", "'{' or '}' are not allowed"},
                            Case{"Solo | Duet", "'{' or '}' are not allowed"}}) {
        SCOPED_TRACE(row.typed.toStdString());
        QFuture<std::optional<AddNewTrackDialogResult>> future = open();
        type(row.typed);
        click("dialog.addNewTrack.affirmative");
        EXPECT_EQ(errorText(), row.error);
        EXPECT_FALSE(future.isFinished());
        // The same card is still on top, so the refusal neither closed the dialog nor put another
        // one over it.
        EXPECT_EQ(host->topCard(), card);
        // Leaving an invalid internal title neither copies it nor holds the focus there.
        EXPECT_EQ(titleField()->text(), "");
        // A standing error does not block dismissal. Closing here also clears the host for the
        // next row.
        clickOutside();
        EXPECT_EQ(outcomeOf(future), std::nullopt);
    }
}

TEST_F(AddNewTrackDialogTest, ACorrectedInternalTitleIsAcceptedAndTheErrorGoes)
{
    QFuture<std::optional<AddNewTrackDialogResult>> future = open();
    type("Finale");
    click("dialog.addNewTrack.affirmative");
    EXPECT_EQ(errorText(), "The name Finale is already in use.");
    QLineEdit *internal = shown<QLineEdit>(host, "dialog.addNewTrack.internalTitle");
    // Create was clicked in between, so the field is clicked again before more is typed. The
    // cursor ends up behind the text, which turns "Finale" into "Finale II", a title not in use.
    QTest::mouseClick(internal, Qt::LeftButton);
    QTest::keyClicks(internal, " II");
    click("dialog.addNewTrack.affirmative");
    const std::optional<AddNewTrackDialogResult> result = outcomeOf(future);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->internalTitle, "Finale II");
    // No title was typed, so it takes the corrected internal title and not the refused "Finale".
    EXPECT_EQ(result->title, "Finale II");
}

TEST_F(SetupDialogsTest, DeleteConfirmationsAnswerFalseTrueOrNothingWhenDismissed)
{
    struct Dialog
    {
        QString prefix;
        // Kept as a function because each dialog is opened three times, once per answer, and each
        // opening needs a future of its own.
        std::function<QFuture<std::optional<bool>>()> open;
        QString title;
        QString content;
    };
    const std::vector<Dialog> dialogsUnderTest{
        {"dialog.deleteActor", [&] { return dialogs.showDeleteActorDialog("Ada <b>Quill</b>"); },
         "Delete Ada <b>Quill</b>", "Are you sure?"},
        {"dialog.deleteTrack", [&] { return dialogs.showDeleteTrackDialog("Ensemble #3"); },
         "Delete Ensemble #3", "Are you sure?"},
        {"dialog.deleteDivider", [&] { return dialogs.showDeleteDividerDialog("Swings"); },
         "Delete Swings separator", "Are you sure?"},
        {"dialog.deleteSubtitleField",
         [&] { return dialogs.showDeleteSubtitleFieldDialog("Role"); }, "Delete Role",
         "All text across all Artists referencing this field will be lost.\n"
         "This cannot be undone, are you sure you want to delete this subtitle?"},
    };
    for (const Dialog &dialog : dialogsUnderTest) {
        SCOPED_TRACE(dialog.prefix.toStdString());
        struct Answer
        {
            QString button; // "" presses outside
            // Cancel is an explicit false, while a press outside leaves the optional empty;
            // callers can tell "no" from "not answered".
            std::optional<bool> outcome;
        };
        for (const Answer &answer :
             {Answer{".cancel", false}, Answer{".delete", true}, Answer{"", std::nullopt}}) {
            SCOPED_TRACE(answer.button.toStdString());
            QFuture<std::optional<bool>> future = dialog.open();
            QWidget *card = shown(host, dialog.prefix);
            ASSERT_NE(card, nullptr);
            auto *title = shown<QLabel>(card, dialog.prefix + ".title");
            EXPECT_EQ(title->text(), dialog.title);
            // With QLabel's default automatic format, a name such as "Ada <b>Quill</b>" would be
            // rendered as markup and lose its tags on screen.
            EXPECT_EQ(title->textFormat(), Qt::PlainText);
            EXPECT_EQ(shown<QLabel>(card, dialog.prefix + ".content")->text(), dialog.content);
            QPushButton *cancel = button(dialog.prefix + ".cancel");
            QPushButton *remove = button(dialog.prefix + ".delete");
            EXPECT_EQ(cancel->text(), "Cancel");
            EXPECT_EQ(remove->text(), "Delete");
            EXPECT_LT(cancel->x(), remove->x());
            EXPECT_EQ(remove->property("variant").toString(), "text");
            if (answer.button.isEmpty())
                clickOutside();
            else
                click(dialog.prefix + answer.button);
            EXPECT_EQ(outcomeOf(future), answer.outcome);
            EXPECT_EQ(host->cardCount(), 0);
        }
    }
}

TEST(SetupDialogsWithoutHost, FinishAtOnceWithoutAResult)
{
    ScriptedFilePanels panels;
    // No host is given to these dialogs, so there is nowhere to show a card. The futures must then
    // finish empty, or a caller waiting on one would never get on.
    QtSetupDialogs dialogs(panels);
    EXPECT_EQ(outcomeOf(dialogs.showAddNewArtistDialog()), std::nullopt);
    EXPECT_EQ(outcomeOf(dialogs.showDeleteTrackDialog("Finale")), std::nullopt);
    EXPECT_EQ(outcomeOf(dialogs.showReorderActorDividersDialog({{"d1", "Leads"}})), std::nullopt);
}

} // namespace
} // namespace tavrel::testing
