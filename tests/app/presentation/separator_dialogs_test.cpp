/*
 * Opens the dialogs that insert, rename and reorder separators in a shown window, answers them
 * with key presses and mouse clicks, and checks what their futures deliver. Each test calls a show
 * method on the fixture's dialogs, finds the widgets by object name under host, and reads the
 * answer with outcomeOf, which handles pending events first. An accepted dialog yields a title or
 * a reordered list, and a cancelled one yields nullopt. Typed keys go to whichever widget has the
 * focus, so these tests also depend on the dialog focusing its field when it opens.
 */
#include "app/presentation/separator_dialogs.h"
#include "setup_dialogs_test_support.h"

#include <QListWidget>

namespace tavrel::testing {
namespace {

class DividerTitleDialogTest : public SetupDialogsTest
{
protected:
    // Gives an empty string both when no error label is shown and when the label has no text, so
    // comparing with "" covers either way of showing no error.
    QString errorText(const QString &prefix) const
    {
        auto *label = shown<QLabel>(host, prefix + ".field.error");
        return label ? label->text() : QString();
    }
};

TEST_F(DividerTitleDialogTest, InsertShowsItsTextsAndReturnsTheTitleAsTyped)
{
    // None of these equals a taken title exactly: "ensemble" differs from "Ensemble" in case and "
    // Ensemble" in its leading space. Both are accepted, so the comparison is exact and the title
    // comes back untrimmed.
    for (const QString typed : {"Orchestra", "ensemble", " Ensemble"}) {
        SCOPED_TRACE(typed.toStdString());
        QFuture<std::optional<std::string>> future =
            dialogs.showInsertDividerDialog("artists", {"Ensemble", "Swings"});
        QWidget *card = shown(host, "dialog.insertDivider");
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->size(), QSize(500, 256));
        EXPECT_EQ(shown<QLabel>(card, "dialog.insertDivider.title")->text(), "Insert separator");
        EXPECT_EQ(shown<QLabel>(card, "dialog.insertDivider.explanation")->text(),
                  "This separator and title will be visible on all artists lists within Orvant "
                  "and Vossel.");
        EXPECT_EQ(shown<QLineEdit>(card, "dialog.insertDivider.field")->placeholderText(),
                  "eg: Ensemble, Swings, Orchestra");
        EXPECT_EQ(focusedName(), "dialog.insertDivider.field");
        EXPECT_EQ(button("dialog.insertDivider.affirmative")->text(), "Insert");
        // The keys reach the field because it holds the focus, as checked above.
        type(typed);
        click("dialog.insertDivider.affirmative");
        EXPECT_EQ(outcomeOf(future), typed.toStdString());
        // The card must be gone before the next pass, which opens another one with the same object
        // names.
        EXPECT_EQ(host->cardCount(), 0);
    }
}

TEST_F(DividerTitleDialogTest, InsertRefusesAnEmptyOrTakenTitleUntilCorrected)
{
    // The first argument is worked into the explanation: "track" gives "all track lists".
    QFuture<std::optional<std::string>> future =
        dialogs.showInsertDividerDialog("track", {"Ensemble"});
    EXPECT_EQ(shown<QLabel>(host, "dialog.insertDivider.explanation")->text(),
              "This separator and title will be visible on all track lists within Orvant and "
              "Vossel.");
    EXPECT_EQ(errorText("dialog.insertDivider"), "");
    // Enter on the empty field tries to commit; the refusal leaves the card open with its error.
    pressEnter();
    EXPECT_EQ(errorText("dialog.insertDivider"), "Please enter a title.");
    type("Ensemble");
    // The error stays until the next commit.
    EXPECT_EQ(errorText("dialog.insertDivider"), "Please enter a title.");
    // This commit replaces the old message with the one for a duplicate, and the future stays
    // open.
    pressEnter();
    EXPECT_EQ(errorText("dialog.insertDivider"), "\"Ensemble\" already exists");
    EXPECT_FALSE(future.isFinished());
    // The refused text is still in the field with the cursor at its end, so these keys turn
    // "Ensemble" into "Ensemble B", which is not taken.
    type(" B");
    pressEnter();
    EXPECT_EQ(outcomeOf(future), "Ensemble B");
}

TEST_F(DividerTitleDialogTest, EditKeepsTheUnchangedTitleAndRefusesAnotherSeparatorsTitle)
{
    {
        // The list holds the titles of other separators, without "Leads" itself, so finishing with
        // the title unchanged is no duplicate.
        QFuture<std::optional<std::string>> future =
            dialogs.showEditDividerDialog("Leads", {"Swings"});
        QWidget *card = shown(host, "dialog.editDivider");
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->size(), QSize(500, 256));
        EXPECT_EQ(shown<QLabel>(card, "dialog.editDivider.title")->text(), "Edit Separator");
        EXPECT_EQ(shown<QLineEdit>(card, "dialog.editDivider.field")->text(), "Leads");
        EXPECT_EQ(button("dialog.editDivider.affirmative")->text(), "Finish");
        click("dialog.editDivider.affirmative");
        EXPECT_EQ(outcomeOf(future), "Leads");
    }
    {
        QFuture<std::optional<std::string>> future =
            dialogs.showEditDividerDialog("Leads", {"Swings"});
        auto *field = shown<QLineEdit>(host, "dialog.editDivider.field");
        // Selecting the old title makes the typed keys replace it; otherwise the field would hold
        // "Leads" and "Swings" together and match nothing in the list.
        field->selectAll();
        type("Swings");
        pressEnter();
        EXPECT_EQ(errorText("dialog.editDivider"), "Title already exists");
        // Ctrl+A and Backspace empty the field, so the next Enter meets the check for a missing
        // title instead of the duplicate one.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        pressEnter();
        EXPECT_EQ(errorText("dialog.editDivider"), "Please enter a title.");
        // Cancelling after refused commits gives no title, neither the original nor the last one
        // typed.
        click("dialog.editDivider.negative");
        EXPECT_EQ(outcomeOf(future), std::nullopt);
    }
}

TEST_F(DividerTitleDialogTest, APressOutsideClosesWithoutATitle)
{
    QFuture<std::optional<std::string>> future = dialogs.showInsertDividerDialog("track", {});
    // Text is entered first to show that closing from outside discards it.
    type("Brass");
    clickOutside();
    EXPECT_EQ(outcomeOf(future), std::nullopt);
    EXPECT_EQ(host->cardCount(), 0);
}

// Reduces the separators to their titles in list order, so that a failed comparison prints
// readable names.
std::vector<std::string> titlesOf(const std::vector<TrackIndexDivider> &dividers)
{
    std::vector<std::string> titles;
    for (const TrackIndexDivider &divider : dividers)
        titles.push_back(divider.title);
    return titles;
}

class ReorderDividersTest : public SetupDialogsTest
{
protected:
    const std::vector<TrackIndexDivider> trackDividers{
        {"u1", "Overture"}, {"u2", "Act One"}, {"u3", "Act Two"}};

    // Null when no reorder card is shown or when the card has another type, since qobject_cast
    // passes null through. Tests need the concrete type to call reorder and workingOrder.
    DividerOrderDialog *card() const
    {
        return qobject_cast<DividerOrderDialog *>(shown(host, "dialog.reorderDividers"));
    }
    QListWidget *list() const { return shown<QListWidget>(host, "dialog.reorderDividers.list"); }
};

TEST_F(ReorderDividersTest, ShowsTheSeparatorsAndDoneWithoutDraggingKeepsTheOrder)
{
    QFuture<std::optional<std::vector<TrackIndexDivider>>> future =
        dialogs.showReorderTrackDividersDialog(trackDividers);
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(card()->size(), QSize(512, 512));
    EXPECT_EQ(shown<QLabel>(host, "dialog.reorderDividers.title")->text(),
              "Reorder Track separators");
    EXPECT_EQ(shown<QLabel>(host, "dialog.reorderDividers.explanation")->text(),
              "Drag to reorder Track dividers. Changing the order of the Track dividers will "
              "also move the associated Tracks.");
    // Stops the test on a wrong count, because item(1) would be null in a list of fewer than two
    // rows.
    ASSERT_EQ(list()->count(), 3);
    EXPECT_EQ(list()->width(), 380);
    EXPECT_EQ(list()->item(1)->text(), "Act One");
    // The uid is stored with the row, apart from the visible text.
    EXPECT_EQ(list()->item(1)->data(Qt::UserRole).toString(), "u2");
    EXPECT_EQ(list()->dragDropMode(), QAbstractItemView::InternalMove);
    click("dialog.reorderDividers.affirmative");
    const auto result = outcomeOf(future);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, trackDividers);
}

TEST_F(ReorderDividersTest, MovingTheFirstToTheEndGivesSecondThirdFirst)
{
    QFuture<std::optional<std::vector<TrackIndexDivider>>> future =
        dialogs.showReorderTrackDividersDialog(trackDividers);
    // The new index counts positions before the row is taken out.
    card()->reorder(0, 3);
    click("dialog.reorderDividers.affirmative");
    const auto result = outcomeOf(future);
    ASSERT_TRUE(result);
    // Index 3 is the gap after the last of three rows. Once row 0 is taken out, "Overture"
    // therefore lands at position 2.
    EXPECT_EQ(titlesOf(*result), (std::vector<std::string>{"Act One", "Act Two", "Overture"}));
    EXPECT_EQ((*result)[2].uid, "u1");
}

TEST_F(ReorderDividersTest, TheWorkingListFollowsRowsTheListMoves)
{
    QFuture<std::optional<std::vector<TrackIndexDivider>>> future =
        dialogs.showReorderTrackDividersDialog(trackDividers);
    // What a drop does to the list's model: the last row moved to the top.
    ASSERT_TRUE(list()->model()->moveRow({}, 2, {}, 0));
    EXPECT_EQ(list()->item(0)->text(), "Act Two");
    // The working order holds positions in the list as it was passed in: "Act Two" was 2 and now
    // leads, followed by 0 and 1. It changed here without a call to reorder.
    EXPECT_EQ(card()->workingOrder(), (std::vector<std::size_t>{2, 0, 1}));
    click("dialog.reorderDividers.affirmative");
    const auto result = outcomeOf(future);
    ASSERT_TRUE(result);
    EXPECT_EQ(titlesOf(*result), (std::vector<std::string>{"Act Two", "Overture", "Act One"}));
}

TEST_F(ReorderDividersTest, ArtistSeparatorsHaveTheirTextsAndCancelReturnsNothing)
{
    QFuture<std::optional<std::vector<ActorIndexDivider>>> future =
        dialogs.showReorderActorDividersDialog({{"a1", "Leads"}, {"a2", "Ensemble"}});
    EXPECT_EQ(shown<QLabel>(host, "dialog.reorderDividers.title")->text(),
              "Reorder Artist separators");
    EXPECT_EQ(shown<QLabel>(host, "dialog.reorderDividers.explanation")->text(),
              "Drag to reorder Artist dividers. Changing the order of the artist dividers will "
              "also move the associated artists.");
    // The order is changed before cancelling, so the empty outcome shows that the move is dropped.
    card()->reorder(1, 0);
    click("dialog.reorderDividers.negative");
    EXPECT_EQ(outcomeOf(future), std::nullopt);
}

} // namespace
} // namespace tavrel::testing
