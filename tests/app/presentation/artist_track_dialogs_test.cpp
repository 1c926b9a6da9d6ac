/*
 * Drives the dialogs for creating an artist, creating a track and confirming deletions with
 * simulated typing, clicks and keys, then checks both what is on screen and what the caller gets.
 * Opening a dialog returns a future at once; the test acts on the card the dialog puts on the
 * shared host and reads the answer with outcomeOf, where an empty optional stands for a dialog
 * closed without a result. A file choice has to be queued on the scripted panels before the click
 * or key that asks for it. Some tests also measure painted pixels, for photo orientation, label
 * contrast and focus marks, and one replaces the scripted panels with a real second window to
 * check where the keyboard focus returns.
 */
#include "core/image_compressor/image_fixtures.h"
#include "core/theme/contrast.h"
#include "core/theme/theme.h"
#include "setup_dialogs_test_support.h"
#include "support/painted_contrast.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPromise>
#include <QTemporaryDir>

#include <functional>
#include <string>

namespace tavrel::testing {
namespace {

// Gives each test a real, decodable JPEG on disk, because the picker is checked by what it paints
// as well as by the path it returns.
class AddNewArtistDialogTest : public SetupDialogsTest
{
protected:
    // Applied once before the suite's first test. The contrast checks compare painted colours with
    // the theme's limits, so they mean something only with the theme in place.
    static void SetUpTestSuite() { theme::applyTheme(*qApp); }

    // The base fixture is set up first, then the photo is written. A failed ASSERT here makes
    // GoogleTest skip the test body, so no test runs without its photo.
    void SetUp() override
    {
        SetupDialogsTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        photo = std::filesystem::path(folder.path().toStdString()) / "lead.jpg";
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(QString::fromStdString(photo.string())));
    }

    // Deletes its directory when the fixture is destroyed, so photo and the other paths made from
    // it are valid for one test.
    QTemporaryDir folder;
    std::filesystem::path photo;
};

TEST_F(AddNewArtistDialogTest, CreateReturnsTheTypedNameAndTheChosenPhoto)
{
    QFuture<std::optional<AddNewArtistDialogResult>> future = dialogs.showAddNewArtistDialog({});
    QWidget *card = shown(host, "dialog.addNewArtist");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(shown<QLabel>(card, "dialog.addNewArtist.title")->text(), "Create new Artist");
    EXPECT_EQ(card->width(), 1000);
    EXPECT_EQ(card->height(), 512);
    EXPECT_EQ(focusedName(), "dialog.addNewArtist.name");
    EXPECT_EQ(shown<QLineEdit>(card, "dialog.addNewArtist.name")->placeholderText(), "Name");
    EXPECT_EQ(button("dialog.addNewArtist.affirmative")->text(), "Create");
    EXPECT_EQ(button("dialog.addNewArtist.negative")->text(), "Cancel");

    // No target is named: the text reaches the name field because that field holds the focus on
    // opening, as checked above.
    type("Ada Quill");
    // Queued before the click, since the click is what asks the panels for a file.
    panels.queueOpenFile(photo.string());
    click("headshotPicker.choose");
    // The picker now shows the chosen photo.
    EXPECT_EQ(button("headshotPicker.choose"), nullptr);
    EXPECT_NE(button("headshotPicker.change"), nullptr);
    // Choosing a photo is an intermediate step; the future stays open until the dialog is
    // confirmed or dismissed.
    EXPECT_FALSE(future.isFinished());

    click("dialog.addNewArtist.affirmative");
    const std::optional<AddNewArtistDialogResult> result = outcomeOf(future);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, "Ada Quill");
    EXPECT_EQ(result->headshotFile, photo);
    EXPECT_EQ(host->cardCount(), 0);
}

TEST_F(AddNewArtistDialogTest, EnterCreatesWithAnEmptyNameAndNoPhoto)
{
    QFuture<std::optional<AddNewArtistDialogResult>> future = dialogs.showAddNewArtistDialog({});
    pressEnter();
    const std::optional<AddNewArtistDialogResult> result = outcomeOf(future);
    ASSERT_TRUE(result);
    // An empty name is accepted here and comes back as an empty string, unlike the track dialog's
    // internal title, which is refused when empty. The missing photo is an empty optional, not an
    // empty path.
    EXPECT_EQ(result->name, "");
    EXPECT_EQ(result->headshotFile, std::nullopt);
    EXPECT_EQ(host->cardCount(), 0);
}

TEST_F(AddNewArtistDialogTest, ClearForgetsTheChosenPhoto)
{
    QFuture<std::optional<AddNewArtistDialogResult>> future = dialogs.showAddNewArtistDialog({});
    type("Ben");
    panels.queueOpenFile(photo.string());
    click("headshotPicker.choose");
    click("headshotPicker.clear");
    // Clearing brings the picker back to its first state, where it offers "choose" again instead
    // of "change".
    EXPECT_NE(button("headshotPicker.choose"), nullptr);
    click("dialog.addNewArtist.affirmative");
    const std::optional<AddNewArtistDialogResult> result = outcomeOf(future);
    ASSERT_TRUE(result);
    // Clearing affects the photo alone; the name typed before it survives.
    EXPECT_EQ(result->name, "Ben");
    EXPECT_EQ(result->headshotFile, std::nullopt);
}

// Opened again after its photo could not be stored: the name as typed, the photo shown as
// unsupported, and only the photo to change.
TEST_F(AddNewArtistDialogTest, OpenedWithWhatWasTypedItKeepsItUntilThePhotoIsChanged)
{
    // The extension says JPEG but the content is plain text, so the file exists and is readable
    // yet cannot be decoded as an image.
    const std::filesystem::path notes =
        std::filesystem::path(folder.path().toStdString()) / "notes.jpg";
    QFile text(QString::fromStdString(notes.string()));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Act one");
    // Closing flushes the bytes to disk before the dialog is given the path.
    text.close();
    QFuture<std::optional<AddNewArtistDialogResult>> future =
        dialogs.showAddNewArtistDialog({"Ada Quill", notes});
    QWidget *card = shown(host, "dialog.addNewArtist");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(shown<QLineEdit>(card, "dialog.addNewArtist.name")->text(), "Ada Quill");
    EXPECT_NE(shown(card, "headshotPicker.unsupported"), nullptr);
    // An undecodable photo still counts as a chosen one, so "choose" is absent and the way on is
    // "change".
    EXPECT_EQ(button("headshotPicker.choose"), nullptr);

    panels.queueOpenFile(photo.string());
    click("headshotPicker.change");
    EXPECT_EQ(shown(card, "headshotPicker.unsupported"), nullptr);
    click("dialog.addNewArtist.affirmative");
    const std::optional<AddNewArtistDialogResult> result = outcomeOf(future);
    ASSERT_TRUE(result);
    // The name was passed in and not typed in this test, so this shows that prefilled text is
    // returned just like typed text and that changing the photo leaves it alone.
    EXPECT_EQ(result->name, "Ada Quill");
    EXPECT_EQ(result->headshotFile, photo);
}

TEST_F(AddNewArtistDialogTest, CancelAndAPressOutsideCloseWithoutAResult)
{
    // Both ways of dismissing must give the same outcome. The second round also shows that the
    // same dialogs object can open a new card after the first was dismissed.
    for (const bool byCancel : {true, false}) {
        SCOPED_TRACE(byCancel);
        QFuture<std::optional<AddNewArtistDialogResult>> future =
            dialogs.showAddNewArtistDialog({});
        type("Ada");
        if (byCancel)
            click("dialog.addNewArtist.negative");
        else
            clickOutside();
        // The typed name is dropped: the caller gets an empty optional, not a result with "Ada" in
        // it.
        EXPECT_EQ(outcomeOf(future), std::nullopt);
        EXPECT_EQ(host->cardCount(), 0);
    }
}

// A photo whose pixels are stored turned as a camera stores them, with the EXIF orientation that
// turns them upright: red above blue once upright.
std::filesystem::path turnedPhoto(const QTemporaryDir &folder, int orientation)
{
    // Orientation 6 is a quarter turn, so width and height swap: 96 by 48 stored is shown as 48 by
    // 96. Orientations 1 and 3 keep the stored 64 by 96.
    const bool sideways = orientation == 6;
    QImage stored(sideways ? 96 : 64, sideways ? 48 : 96, QImage::Format_RGB32);
    QPainter painter(&stored);
    // Orientation 3 is a half turn, so the colours are stored upside down: blue in rows 0 to 47
    // and red below, which the turn puts back as red above blue.
    const QColor first = orientation == 3 ? Qt::blue : Qt::red;
    const QColor second = orientation == 3 ? Qt::red : Qt::blue;
    if (sideways) {
        // Turned a quarter clockwise when shown: the left half becomes the top.
        painter.fillRect(0, 0, 48, 48, first);
        painter.fillRect(48, 0, 48, 48, second);
    } else {
        painter.fillRect(0, 0, 64, 48, first);
        painter.fillRect(0, 48, 64, 48, second);
    }
    // The painter must let go of the image before it is encoded.
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Encoded into memory first, because the orientation is added to the finished JPEG bytes
    // before they go to disk. The high quality keeps the two colours close to pure for the checks
    // below.
    stored.save(&buffer, "JPEG", 95);
    // The orientation is part of the name, as in "turned3.jpg", so successive choices in one
    // dialog are different files.
    const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) /
                                       ("turned" + std::to_string(orientation) + ".jpg");
    // Closed by its destructor on return, so the bytes are written out before the caller hands the
    // path to the picker.
    QFile out(QString::fromStdString(file.string()));
    out.open(QIODevice::WriteOnly);
    out.write(withExifOrientation(jpeg, orientation));
    return file;
}

// The limits are loose because JPEG encoding and scaling shift pure colours a little. They still
// reject a blend such as red 128 with blue 128, and white, whose blue is far above 90.
bool looksRed(const QColor &color)
{
    return color.red() > 180 && color.blue() < 90;
}
// Mirrors looksRed with the channels swapped, so no colour can satisfy both.
bool looksBlue(const QColor &color)
{
    return color.blue() > 180 && color.red() < 90;
}

// The preview shows the photo as it will be imported: upright, whatever way the camera stored it.
TEST_F(AddNewArtistDialogTest, ThePreviewShowsAPhotoTurnedByItsExifOrientationUpright)
{
    QFuture<std::optional<AddNewArtistDialogResult>> future = dialogs.showAddNewArtistDialog({});
    // One dialog serves all the orientations, so each later photo replaces the one before it and
    // must be shown with its own turn.
    for (const int orientation : {1, 3, 6}) {
        SCOPED_TRACE(orientation);
        panels.queueOpenFile(turnedPhoto(folder, orientation).string());
        // The first round starts with an empty picker, which offers "choose"; from then on a photo
        // is present and the button is "change".
        click(orientation == 1 ? "headshotPicker.choose" : "headshotPicker.change");
        QWidget *picker = shown(host, "headshotPicker");
        ASSERT_NE(picker, nullptr);
        const QImage painted = picker->grab().toImage();
        // Widget coordinates are used directly as image pixels, which holds at a device pixel
        // ratio of 1.
        const int x = picker->width() / 2;
        // The samples lie in the middle of the upper and lower halves, for example at y 100 and
        // 300 in a picker 400 high. A quarter-turned photo painted as stored would have its
        // colours side by side, giving both samples the same colour and failing one check.
        EXPECT_TRUE(looksRed(painted.pixelColor(x, picker->height() / 4)));
        EXPECT_TRUE(looksBlue(painted.pixelColor(x, picker->height() * 3 / 4)));
    }
    // Dismissed so that the future finishes and no card is left open at the end of the test.
    click("dialog.addNewArtist.negative");
    EXPECT_EQ(outcomeOf(future), std::nullopt);
}

// "Clear" and "Change" lie over the photo; their labels read at 4.5:1 on a white photo too.
TEST_F(AddNewArtistDialogTest, TheButtonsOverThePhotoReadOnAWhitePhoto)
{
    QFuture<std::optional<AddNewArtistDialogResult>> future = dialogs.showAddNewArtistDialog({});
    QWidget *picker = shown(host, "headshotPicker");
    ASSERT_NE(picker, nullptr);
    // As large as the picker, so the photo reaches its corners, where the buttons are.
    const std::filesystem::path white =
        std::filesystem::path(folder.path().toStdString()) / "white.png";
    // PNG is lossless, so the background stays exactly white and the measured contrast is not
    // disturbed by compression.
    QImage image(picker->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(QString::fromStdString(white.string())));
    panels.queueOpenFile(white.string());
    click("headshotPicker.choose");
    const QImage painted = picker->grab().toImage();
    for (const char *name : {"headshotPicker.clear", "headshotPicker.change"}) {
        SCOPED_TRACE(name);
        QPushButton *over = button(name);
        ASSERT_NE(over, nullptr);
        // Two pixels are taken off each side to keep the button's edge and the photo around it out
        // of the measurement. geometry() is relative to the button's parent, so the rectangle fits
        // the grabbed picture as long as that parent is the picker.
        const QRect inside = over->geometry().adjusted(2, 2, -2, -2);
        EXPECT_GE(paintedTextContrast(painted, inside), theme::kTextContrast);
    }
    click("dialog.addNewArtist.negative");
    EXPECT_EQ(outcomeOf(future), std::nullopt);
}

// A photo chosen with the keys leaves them on "Create", a cleared one on the name: never on
// "Clear", where Return would drop the photo. Every button shows where the focus is.
TEST_F(AddNewArtistDialogTest, TheKeysLandOnCreateAfterAChoiceAndOnTheNameAfterAClear)
{
    QFuture<std::optional<AddNewArtistDialogResult>> future = dialogs.showAddNewArtistDialog({});
    type("Ada");
    // Grabs the widget, runs the given focus move, grabs it again and returns the strongest
    // difference found anywhere in it. The move is passed in as a function so that it happens
    // between the two pictures; the widget must not have the focus beforehand, or there would be
    // no change to measure.
    const auto focusRing = [](QWidget *widget, const std::function<void()> &focus) {
        const QImage plain = widget->grab().toImage();
        focus();
        return strongestChange(plain, widget->grab().toImage(), plain.rect());
    };
    QPushButton *choose = button("headshotPicker.choose");
    ASSERT_NE(choose, nullptr);
    EXPECT_GE(focusRing(choose, [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }),
              theme::kControlContrast);
    // Fatal on purpose: the Space below goes to whatever holds the focus, so continuing from
    // another widget would test something else.
    ASSERT_EQ(focusedName(), "headshotPicker.choose");

    panels.queueOpenFile(photo.string());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Runs the pending events, so the answer from the panel and the focus move that follows are
    // done before the checks.
    drainEvents();
    ASSERT_NE(button("headshotPicker.clear"), nullptr);
    EXPECT_EQ(focusedName(), "dialog.addNewArtist.affirmative");

    // Back to "Clear" with Shift+Tab, and Space on it.
    QPushButton *clear = button("headshotPicker.clear");
    EXPECT_GE(focusRing(clear,
                        [&] {
                            // Walks backwards until "Clear" is reached. The limit of eight steps
                            // makes a button missing from the tab order fail the check below
                            // instead of looping forever.
                            for (int i = 0; i < 8 && QApplication::focusWidget() != clear; ++i)
                                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                                                Qt::ShiftModifier);
                        }),
              theme::kControlContrast);
    ASSERT_EQ(focusedName(), "headshotPicker.clear");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    drainEvents();
    EXPECT_NE(button("headshotPicker.choose"), nullptr);
    // "Clear" has gone with the photo, so the focus needs a new home; the name field is one where
    // a further Return cannot discard anything just chosen.
    EXPECT_EQ(focusedName(), "dialog.addNewArtist.name");

    // Chosen again, Return on "Create" keeps it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(focusedName(), "headshotPicker.choose");
    panels.queueOpenFile(photo.string());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    drainEvents();
    ASSERT_EQ(focusedName(), "dialog.addNewArtist.affirmative");
    // Return acts on "Create" because the focus moved there after the choice; on "Clear" it would
    // have lost the photo checked below.
    pressEnter();
    const std::optional<AddNewArtistDialogResult> result = outcomeOf(future);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, "Ada");
    EXPECT_EQ(result->headshotFile, photo);
}

// An open panel in a window of its own that answers when told: while it is up the keys are in
// its window, as with the system's panel.
class PanelInItsOwnWindow final : public FilePanels
{
public:
    // Starts a new promise, takes the active window and the focus, and returns a future that stays
    // unfinished until answer() is called. That leaves time to check the state while the panel is
    // up.
    QFuture<FileResult> showOpenFileDialog(std::vector<FileType>, std::string, std::string) override
    {
        m_answer = std::make_shared<QPromise<FileResult>>();
        m_answer->start();
        panel.show();
        // Without making the panel the active window, the application's focus widget would stay in
        // the dialog's window.
        QApplication::setActiveWindow(&panel);
        fileName->setFocus(Qt::OtherFocusReason);
        return m_answer->future();
    }
    // This and the directory panel finish at once with nothing chosen; the test using this class
    // needs just the open panel.
    QFuture<std::optional<std::string>> showSaveFileDialog(std::vector<FileType>,
                                                           std::optional<std::string>) override
    {
        return QtFuture::makeReadyFuture(std::optional<std::string>());
    }
    QFuture<std::optional<std::string>> showOpenDirectoryDialog(std::string,
                                                                std::optional<std::string>) override
    {
        return QtFuture::makeReadyFuture(std::optional<std::string>());
    }

    // Needs an earlier showOpenFileDialog call, which creates the promise. The events are run
    // before the panel is hidden, so the dialog handles the choice while its own window is still
    // inactive, which is the case under test.
    void answer(const std::string &path)
    {
        m_answer->addResult(FileResult{true, path, path});
        m_answer->finish();
        drainEvents();
        panel.hide();
    }

    QWidget panel;
    // Owned by panel as its child. It is declared after panel because its initializer takes panel
    // as the parent.
    QLineEdit *fileName = new QLineEdit(&panel);

private:
    std::shared_ptr<QPromise<FileResult>> m_answer;
};

TEST_F(AddNewArtistDialogTest, APhotoChosenInThePanelsOwnWindowGivesTheKeysBackOnCreate)
{
    // Declared before the dialogs built on it, so it is destroyed after them.
    PanelInItsOwnWindow panel;
    QtSetupDialogs withPanel{panel};
    // Uses the fixture's host, so the lookup and focus helpers work on these cards as well.
    withPanel.setHost(host);
    QFuture<std::optional<AddNewArtistDialogResult>> future = withPanel.showAddNewArtistDialog({});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(focusedName(), "headshotPicker.choose");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // While the choice is pending the keys belong to the panel's window, so the dialog cannot
    // simply keep its focus.
    ASSERT_EQ(QApplication::focusWidget(), panel.fileName);
    panel.answer(photo.string());
    // On activation Qt gives the focus to the widget the window remembers. The dialog must
    // therefore have moved that to "Create" while the panel was still active.
    QApplication::setActiveWindow(&window);
    ASSERT_NE(button("headshotPicker.clear"), nullptr);
    EXPECT_EQ(focusedName(), "dialog.addNewArtist.affirmative");
    pressEnter();
    const std::optional<AddNewArtistDialogResult> result = outcomeOf(future);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->headshotFile, photo);
}

// Opens the track dialog with "Ensemble #1" and "Finale" as internal titles already in use; the
// refusal tests rely on "Finale" being among them.
class AddNewTrackDialogTest : public SetupDialogsTest
{
protected:
    // Also stores the new card in the fixture. It is null if no card appeared, so tests that use
    // it directly check it first.
    QFuture<std::optional<AddNewTrackDialogResult>> open()
    {
        QFuture<std::optional<AddNewTrackDialogResult>> future =
            dialogs.showAddNewTrackDialog({"Ensemble #1", "Finale"});
        card = shown(host, "dialog.addNewTrack");
        return future;
    }

    // Gives a null string when no error label is shown. Qt compares that equal to "", so comparing
    // with "" covers both a hidden and an empty error.
    QString errorText() const
    {
        auto *label = shown<QLabel>(host, "dialog.addNewTrack.internalTitle.error");
        return label ? label->text() : QString();
    }

    QLineEdit *titleField() const
    {
        return shown<QLineEdit>(host, "dialog.addNewTrack.publicTitle");
    }

    // Refers to the card from the latest open() call and is replaced by the next one.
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
    click("dialog.addNewTrack.negative");
    EXPECT_EQ(outcomeOf(future), std::nullopt);
}

TEST_F(AddNewTrackDialogTest, EnterInTheInternalTitleFillsTheEmptyTitleAndMovesThere)
{
    QFuture<std::optional<AddNewTrackDialogResult>> future = open();
    type("Ensemble #3");
    pressEnter();
    EXPECT_EQ(focusedName(), "dialog.addNewTrack.publicTitle");
    // The copied text is left unselected with the cursor behind it, so the typing below extends it
    // instead of replacing it.
    EXPECT_EQ(titleField()->text(), "Ensemble #3");
    EXPECT_FALSE(future.isFinished());

    // Enter in the title commits.
    type(" (Act 2)");
    pressEnter();
    const std::optional<AddNewTrackDialogResult> result = outcomeOf(future);
    ASSERT_TRUE(result);
    // The copy works once and in one direction: adding " (Act 2)" to the title leaves the internal
    // title as it was.
    EXPECT_EQ(result->internalTitle, "Ensemble #3");
    EXPECT_EQ(result->title, "Ensemble #3 (Act 2)");
}

TEST_F(AddNewTrackDialogTest, CreateWithAnEmptyTitleReturnsTheInternalTitleAsTitle)
{
    QFuture<std::optional<AddNewTrackDialogResult>> future = open();
    type("Overture");
    pressEnter();
    // The title the internal title filled in, emptied again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    // Removes the whole selection, so the title is empty again although it had been filled in.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(titleField()->text(), "");
    click("dialog.addNewTrack.affirmative");
    const std::optional<AddNewTrackDialogResult> result = outcomeOf(future);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->internalTitle, "Overture");
    // The fallback also applies on confirming: an emptied title is not returned as an empty string
    // but takes the internal title, here "Overture".
    EXPECT_EQ(result->title, "Overture");
}

TEST_F(AddNewTrackDialogTest, RefusesATakenOrPlaceholderHoldingInternalTitleAndStaysOpen)
{
    struct Case
    {
        QString typed;
        QString error;
    };
    // The rows cover an empty title, one already in use, one with braces and one with a vertical
    // bar. The bar is refused with the same message as the braces.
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
        // Still the very card that was opened, so the refusal neither closed it nor put another
        // one on top.
        EXPECT_EQ(host->topCard(), card);
        // Leaving an invalid internal title neither copies it nor holds the focus there.
        EXPECT_EQ(titleField()->text(), "");
        // An invalid title does not block dismissal, and closing here lets the next row start with
        // a fresh card.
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
    // The click lands in the middle of the field, past the short text, so the cursor goes behind
    // "Finale" and the keys below make it "Finale II".
    QTest::mouseClick(internal, Qt::LeftButton);
    QTest::keyClicks(internal, " II");
    click("dialog.addNewTrack.affirmative");
    const std::optional<AddNewTrackDialogResult> result = outcomeOf(future);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->internalTitle, "Finale II");
    // The title was left untouched, so it follows the corrected internal title and not the refused
    // "Finale".
    EXPECT_EQ(result->title, "Finale II");
}

// Cancel answers false while a press outside answers nothing, so a caller can tell a refusal from
// a dismissal.
TEST_F(SetupDialogsTest, DeleteConfirmationsAnswerFalseTrueOrNothingWhenDismissed)
{
    struct Dialog
    {
        QString prefix;
        std::function<QFuture<std::optional<bool>>()> open;
        QString title;
        QString content;
    };
    // Each row holds a function that opens its dialog, not an open dialog, because a dialog gives
    // one answer and then closes. Four rows with three answers each make twelve openings.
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
            // The first row's name contains markup. A QLabel left to detect the format could
            // render it in bold; plain text shows the tags as typed.
            EXPECT_EQ(title->textFormat(), Qt::PlainText);
            EXPECT_EQ(shown<QLabel>(card, dialog.prefix + ".content")->text(), dialog.content);
            QPushButton *cancel = button(dialog.prefix + ".cancel");
            QPushButton *remove = button(dialog.prefix + ".delete");
            EXPECT_EQ(cancel->text(), "Cancel");
            EXPECT_EQ(remove->text(), "Delete");
            // Compares positions on screen, so it fixes the visual order: Cancel to the left of
            // Delete.
            EXPECT_LT(cancel->x(), remove->x());
            EXPECT_EQ(remove->property("variant").toString(), "text");
            if (answer.button.isEmpty())
                clickOutside();
            else
                click(dialog.prefix + answer.button);
            EXPECT_EQ(outcomeOf(future), answer.outcome);
            // Checked after each answer, so a card left behind is reported with the dialog and
            // answer that caused it.
            EXPECT_EQ(host->cardCount(), 0);
        }
    }
}

// Uses no fixture, so setHost is not called and there is nowhere to put a card. The calls must
// then yield an empty optional instead of a future that waits for input no one can give.
TEST(SetupDialogsWithoutHost, FinishAtOnceWithoutAResult)
{
    ScriptedFilePanels panels;
    QtSetupDialogs dialogs(panels);
    EXPECT_EQ(outcomeOf(dialogs.showAddNewArtistDialog({})), std::nullopt);
    EXPECT_EQ(outcomeOf(dialogs.showDeleteTrackDialog("Finale")), std::nullopt);
    EXPECT_EQ(outcomeOf(dialogs.showReorderActorDividersDialog({{"d1", "Leads"}})), std::nullopt);
}

} // namespace
} // namespace tavrel::testing
